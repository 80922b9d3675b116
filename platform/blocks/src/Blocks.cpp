// General building blocks: a per-frame counter, a delayer, a timer and a
// parameter setter.
#include <cstdint>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "blocks/Blocks.h"

namespace {

constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};
constexpr QzGUID kAuthor{0x6B1D0C00, 0x2E55A000};
// Result bit that keeps a block active for the next frame.
constexpr int kStayActive = 1;

int ReadInt(QzBehavior* b, int local) {
    std::int32_t v = 0;
    b->GetLocalParameterValue(local, &v);
    return v;
}

int CounterRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    std::int32_t count = 0;
    b->GetOutputParameterValue(0, &count);
    count += ReadInt(b, 0);
    b->SetOutputParameterValue(0, &count);
    b->ActivateOutput(0, 1);
    return kStayActive;
}

int DelayerRun(QzBehavior* b, int) {
    std::int32_t elapsed = 0;
    if (b->IsInputActive(0)) {
        b->ActivateInput(0, 0);
        b->SetLocalParameterValue(1, &elapsed);
    }
    elapsed = ReadInt(b, 1) + 1;
    b->SetLocalParameterValue(1, &elapsed);
    if (elapsed >= ReadInt(b, 0)) {
        b->ActivateOutput(0, 1);
        return 0;
    }
    return kStayActive;
}

int TimerRun(QzBehavior* b, int deltaTime) {
    b->ActivateInput(0, 0);
    float elapsed = 0.0f;
    b->GetOutputParameterValue(0, &elapsed);
    elapsed += static_cast<float>(deltaTime);
    b->SetOutputParameterValue(0, &elapsed);
    b->ActivateOutput(0, 1);
    return kStayActive;
}

int SetterRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    std::int32_t value = 0;
    b->GetInputParameterValue(0, &value);
    b->SetOutputParameterValue(0, &value);
    b->ActivateOutput(0, 1);
    return 0;
}

QzBehaviorPrototype* Start(const char* name, QzBehaviorFunction fn) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype(name);
    if (!p) return nullptr;
    p->DeclareInput("In");
    p->DeclareOutput("Out");
    p->SetFunction(fn);
    p->SetBehaviorFlags(QZBEHAVIOR_DEFAULTFLAGS);
    return p;
}

QZERROR MakeCounter(QzObject** out) {
    QzBehaviorPrototype* p = Start("Per Frame Counter", &CounterRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareOutParameter("Count", QZPARAM_INTEGER, "0");
    p->DeclareSetting("Step", QZPARAM_INTEGER, "1");
    *out = p;
    return QZ_OK;
}

QZERROR MakeDelayer(QzObject** out) {
    QzBehaviorPrototype* p = Start("Delayer", &DelayerRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareSetting("Frames", QZPARAM_INTEGER, "3");
    p->DeclareLocalParameter("Elapsed", QZPARAM_INTEGER, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakeTimer(QzObject** out) {
    QzBehaviorPrototype* p = Start("Timer", &TimerRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareOutParameter("Elapsed", kFloat, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakeSetter(QzObject** out) {
    QzBehaviorPrototype* p = Start("Parameter Setter", &SetterRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Value", QZPARAM_INTEGER, "0");
    p->DeclareOutParameter("Result", QZPARAM_INTEGER, "0");
    *out = p;
    return QZ_OK;
}

void Declare(QzObjectArray* list, const char* name, QzGUID guid, const char* description, QzCreationFunction fn) {
    QzObjectDeclaration* d = CreateQzObjectDeclaration(name);
    if (!d) return;
    d->SetType(QZDECLARATION_PROTOTYPE);
    d->SetGuid(guid);
    d->SetDescription(description);
    d->SetCategory("General");
    d->SetAuthorGuid(kAuthor);
    d->SetAuthorName("Zelk");
    d->SetVersion(0x00010000);
    d->SetCompatibleClassId(QZCID_BEOBJECT);
    d->SetCreationFunction(fn);
    list->InsertRear(d);
}

}  // namespace

// No types of its own: the engine may unload it until a block is needed.
extern "C" __attribute__((visibility("default"))) int RegisterZELKExtensionsTypes() { return 0; }

extern "C" __attribute__((visibility("default"))) void RegisterZELKExtensions(QzObjectArray* list) {
    if (!list) return;
    Declare(list, "Per Frame Counter", zblocks::kPerFrameCounter, "Counts the frames it runs", &MakeCounter);
    Declare(list, "Delayer", zblocks::kDelayer, "Fires its output some frames after its input", &MakeDelayer);
    Declare(list, "Timer", zblocks::kTimer, "Adds up the time of the frames it runs", &MakeTimer);
    Declare(list, "Parameter Setter", zblocks::kParameterSetter, "Copies its input parameter to its output",
            &MakeSetter);
}
