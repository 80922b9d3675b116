// Debug frames: the behavior pass taken one behavior at a time.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "behavior/QzBehaviorPrivate.h"

namespace {
// Runs the behavior pass in small increments: Start queues the objects, then each Step call does
// one unit of work until it returns 0. The current pointers mark the position within object,
// script and behavior, while two queues and a stack hold what is left. Enter descends into a
// behavior and StepBehavior climbs back out of a finished one. The context is shared by all
// callers of QzGetDebugContext, so a second Start discards the pass in progress.
QzDebugContext gContext;
}

void QzDebugContext::Start(QzObjectArray* objects, float delta) {
    deltaTime = delta;
    currentObject = nullptr;
    currentScript = nullptr;
    currentBehavior = nullptr;
    previousBehavior = nullptr;
    objectsToRun.Clear();
    if (objects) objectsToRun.Append(objects);
    scriptsToRun.Clear();
    behaviorStack.Clear();
    state = 0;
    debugging = 1;
}

void QzDebugContext::End() {
    currentObject = nullptr;
    currentScript = nullptr;
    currentBehavior = nullptr;
    previousBehavior = nullptr;
    objectsToRun.Clear();
    scriptsToRun.Clear();
    behaviorStack.Clear();
    debugging = 0;
}

void QzDebugContext::Enter(QzBehavior* behavior) {
    // The caller must be pushed before currentBehavior is overwritten, or StepBehavior could not
    // return to it.
    behaviorStack.InsertRear(currentBehavior);
    behavior->DebugPrepare();
    currentBehavior = behavior;
    state = QZDEBUG_ENTERING;
}

void QzDebugContext::StepBehavior() {
    currentBehavior->DebugStep(deltaTime, this);
    if (state != QZDEBUG_STEPPED) return;
    // For a graph script S that enters member M, the stack is S, S while M runs. M finishing pops
    // one S, S finishing pops the other, and the next finish finds the stack empty and ends the
    // script.
    if (behaviorStack.ListEmpty()) {
        state = QZDEBUG_SCRIPTDONE;
        currentBehavior = nullptr;
        if (currentScript && currentObject) currentObject->AddExecutionTime(currentScript->GetLastExecutionTime());
        currentScript = nullptr;
        return;
    }
    previousBehavior = currentBehavior;
    currentBehavior = static_cast<QzBehavior*>(behaviorStack.RemoveRear());
}

// Tests the deepest level first, so a running behavior finishes before the next script is chosen,
// and the scripts of an object before the next object.
int QzDebugContext::Step() {
    if (currentBehavior) {
        StepBehavior();
        return 1;
    }
    if (currentScript) {
        behaviorStack.Clear();
        // A graph script sits at the bottom of the stack and is resumed once
        // more after its members; a building-block script would run its
        // function a second time that way, so it is stepped alone.
        if (!currentScript->IsUsingFunction()) behaviorStack.InsertRear(currentScript);
        currentScript->ResetExecutionTime();
        currentScript->DebugPrepare();
        previousBehavior = nullptr;
        currentBehavior = currentScript;
        state = QZDEBUG_ENTERING;
        return 1;
    }
    if (currentObject) {
        while (!scriptsToRun.ListEmpty()) {
            auto* s = static_cast<QzBehavior*>(scriptsToRun.RemoveFront());
            if (!s) continue;
            std::uint32_t flags = s->GetFlags();
            if (flags & QZBEHAVIOR_ACTIVATENEXTFRAME)
                s->Activate(1, flags & QZBEHAVIOR_RESETNEXTFRAME);
            else if (flags & QZBEHAVIOR_DEACTIVATENEXTFRAME)
                s->Activate(0, flags & QZBEHAVIOR_RESETNEXTFRAME);
            s->SetFlags(s->GetFlags() & QZBEHAVIOR_NEXTFRAMEMASK);
            // Tested after the pending request is applied, so a script activated just above
            // already runs in this pass.
            if (s->IsActive()) {
                currentScript = s;
                return 1;
            }
        }
        currentObject = nullptr;
        return 1;
    }
    QzBeObject* object = nullptr;
    while (!object && !objectsToRun.ListEmpty()) object = static_cast<QzBeObject*>(objectsToRun.RemoveFront());
    if (!object) return 0;
    QzStats* stats = QzGetCurrentStats();
    stats->BeObjectsExecuted++;
    object->SetLastExecutionTime(0.0f);
    scriptsToRun.Clear();
    for (int i = 0; i < object->GetScriptCount(); ++i)
        if (QzBehavior* s = object->GetScript(i)) scriptsToRun.InsertRear(s);
    currentObject = object;
    currentScript = nullptr;
    currentBehavior = nullptr;
    previousBehavior = nullptr;
    std::int64_t t0 = QzReadCounter();
    QzBehaviorAnimateCharacter(object, object->GetClassID(), deltaTime);
    // Unsigned 32-bit subtraction survives a wrap of the low half: from 0xFFFFFFF0 to 0x10 gives
    // 32 ticks. The interval must stay below 2^32 ticks.
    auto ticks =
        static_cast<std::uint32_t>(static_cast<std::uint32_t>(QzReadCounter()) - static_cast<std::uint32_t>(t0));
    float animation = static_cast<float>(ticks) * QzGetCounterFactor();
    object->AddExecutionTime(animation);
    stats->BuildingBlockTime += animation;
    stats->BehaviorTime += animation;
    stats->BehaviorGraphTime = 0.0f;
    return 1;
}

QzDebugContext* QzGetDebugContext() { return &gContext; }
