// General building blocks: a per-frame counter, a delayer, a timer, a
// parameter setter, and the blocks of the sample compositions: rotation,
// waiting for a message, a material's colour, the active camera and a
// scale driven by a level attribute.
#include <algorithm>
#include <cstdint>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "WyVector.h"

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "blocks/Blocks.h"

namespace {

// Nine building blocks are defined here, each as a run function that does the work and a Make
// function that describes the block. RegisterZELKExtensions hands the engine's list a declaration
// per block, pairing a GUID with its Make function; that function builds a prototype through
// Start, which attaches the run function. Run functions hold nothing in static variables: counts
// and elapsed times live in the behaviour's own parameters, so two placed blocks don't mix. They
// reach those parameters by position, so the order of the Declare calls in a Make function must
// match the indices used in its run function. The result decides whether a block runs again next
// frame (kStayActive) or sleeps until activated (0).
constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};
constexpr QzGUID kAngle{0x11262CF5, 0x30B0233A};
constexpr QzGUID kString{0x6BD010E2, 0x115617EA};
constexpr QzGUID kVector{0x48824EAE, 0x2FE47960};
constexpr QzGUID kColor{0x57D42FEE, 0x7CBB3B91};
constexpr QzGUID kMaterial{0x55AB12CD, 0x22AE6A8B};
constexpr QzGUID kAuthor{0x6B1D0C00, 0x2E55A000};
// Result bit that keeps a block active for the next frame.
constexpr int kStayActive = 1;

// Settings are read through the local parameters too, so a setting declared first is local 0. The
// result is 0 if the read leaves the value untouched.
int ReadInt(QzBehavior* b, int local) {
    std::int32_t v = 0;
    b->GetLocalParameterValue(local, &v);
    return v;
}

// The running total is kept in output parameter 0 itself: it is read back, raised by the step and
// written again. Activating the block anew therefore continues from the last count; with a step of
// 2, a count of 6 becomes 8.
int CounterRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    std::int32_t count = 0;
    b->GetOutputParameterValue(0, &count);
    count += ReadInt(b, 0);
    b->SetOutputParameterValue(0, &count);
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// Local 0 is the frame limit and local 1 the runs counted so far. With a limit of 3 the runs count
// 1, 2 and 3, and the third fires, the run that took the input being the first. A limit of 0 or
// less fires in that first run.
int DelayerRun(QzBehavior* b, int) {
    std::int32_t elapsed = 0;
    // A new input during a wait starts the count over. The reset has to be stored before the read
    // below, which would otherwise go on from the old count.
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

// As in CounterRun, the sum is carried in the output parameter, here as a float, and isn't cleared
// when the block is activated again. Two frames of 16 and 17 ms give 33.
int TimerRun(QzBehavior* b, int deltaTime) {
    b->ActivateInput(0, 0);
    float elapsed = 0.0f;
    b->GetOutputParameterValue(0, &elapsed);
    elapsed += static_cast<float>(deltaTime);
    b->SetOutputParameterValue(0, &elapsed);
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// One-shot: it returns 0, so a later change of the input is copied only after another activation.
// The 4-byte buffer fits the integer types declared in MakeSetter; change them together.
int SetterRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    std::int32_t value = 0;
    b->GetInputParameterValue(0, &value);
    b->SetOutputParameterValue(0, &value);
    b->ActivateOutput(0, 1);
    return 0;
}

// The owner of a block when it is (or derives from) the class, else null.
template <class T>
T* OwnerAs(QzBehavior* b, QZ_CLASSID cid) {
    QzBeObject* owner = b->GetOwner();
    // The class test must come before the cast, since static_cast checks nothing at run time.
    return owner && QzIsChildClassOf(owner, cid) ? static_cast<T*>(owner) : nullptr;
}

// Turns missing data into an empty string, so callers needn't test for null. The text isn't copied
// here, so use the pointer at once rather than keep it.
const char* InputText(QzBehavior* b, int i) {
    const char* text = static_cast<const char*>(b->GetInputParameterReadDataPtr(i));
    return text ? text : "";
}

// Starts from zeros, so an input that can't be read gives the zero vector, which RotateRun treats
// as no axis.
WyVector InputVector(QzBehavior* b, int i) {
    float v[3] = {0, 0, 0};
    b->GetInputParameterValue(i, v);
    return WyVector(v[0], v[1], v[2]);
}

int RotateRun(QzBehavior* b, int deltaTime) {
    b->ActivateInput(0, 0);
    if (auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY)) {
        WyVector axis = InputVector(b, zblocks::kRotateAxis);
        float perSecond = 0.0f;
        b->GetInputParameterValue(zblocks::kRotateAngle, &perSecond);
        // A zero axis has no direction to turn about, so the frame is skipped. The factor 0.001
        // turns milliseconds into seconds: a 20 ms frame turns by 0.02 of the angle per second,
        // which keeps the speed independent of the frame rate.
        if (axis.x != 0.0f || axis.y != 0.0f || axis.z != 0.0f)
            entity->Rotate(&axis, perSecond * static_cast<float>(deltaTime) * 0.001f, entity);
    }
    // Fires even when nothing was turned, so blocks linked after this one still run.
    b->ActivateOutput(0, 1);
    return kStayActive;
}

int WaitMessageRun(QzBehavior* b, int) {
    // Woken by the message manager, which activates "Out" itself.
    if (!b->IsInputActive(0)) return 0;
    // Clearing the input makes a later run without a new "In" leave at the test above, instead of
    // registering a second wait.
    b->ActivateInput(0, 0);
    if (QzMessageManager* messages = QzGetMessageManager())
        messages->RegisterWait(InputText(b, zblocks::kWaitMessageName), b, 0, b->GetOwner());
    // Sleeps without firing "Out". Without a message manager no wait is registered.
    return 0;
}

int SetDiffuseRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    QzObject* o = b->GetInputParameterObject(zblocks::kSetDiffuseMaterial);
    // The input may hold no object or one of another class; then the colour step is skipped but
    // "Out" still fires.
    if (o && QzIsChildClassOf(o, QZCID_MATERIAL)) {
        float c[4] = {0, 0, 0, 1};
        b->GetInputParameterValue(zblocks::kSetDiffuseColor, c);
        static_cast<QzMaterial*>(o)->SetDiffuse(c[0], c[1], c[2], c[3]);
    }
    b->ActivateOutput(0, 1);
    return 0;
}

int SetAsActiveCameraRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    auto* camera = OwnerAs<QzCamera>(b, QZCID_CAMERA);
    QzRenderManager* manager = QzGetRenderManager();
    // The camera and manager tests sit in the loop condition, so if either is null the loop runs
    // zero times and "Out" still fires.
    for (int i = 0; camera && manager && i < manager->GetRenderContextCount(); ++i)
        if (QzRenderContext* rc = manager->GetRenderContext(i)) rc->AttachViewpointToCamera(camera);
    b->ActivateOutput(0, 1);
    return 0;
}

// Looks up the level and the attribute by name on each run, so a changed value, or another current
// level, takes effect in the next frame. If the owner, level or attribute is missing, the scale
// stays as it was.
int ScaleByAttributeRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY);
    QzLevel* level = QzGetCurrentLevel();
    QzParameterOut* p =
        level ? QzObjectAttributes::GetAttributeParameter(level, InputText(b, zblocks::kScaleAttribute)) : nullptr;
    // GetValue below writes into a single float, so data of another size must be turned away
    // first.
    if (entity && p && p->GetDataSize() == static_cast<int>(sizeof(float))) {
        float value = 0.0f;
        p->GetValue(&value);
        // Keeps the scale between the two ends: a value of 1.5 counts as 1 and gives the full
        // scale.
        value = std::clamp(value, 0.0f, 1.0f);
        WyVector empty = InputVector(b, zblocks::kScaleEmpty), full = InputVector(b, zblocks::kScaleFull);
        // Linear blend per axis: from (0,1,1) to (1,1,1) a value of 0.25 gives (0.25,1,1), so only
        // x changes.
        WyVector scale = empty + (full - empty) * value;
        entity->SetScale(&scale);
    }
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// Gives a block its input 0 and output 0, the indices the run functions rely on. The caller adds
// parameters afterwards. On null the Make functions report out of memory and leave *out untouched.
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
    // The setting must stay ahead of the local parameter: DelayerRun reads them as locals 0 and 1.
    p->DeclareSetting("Frames", QZPARAM_INTEGER, "3");
    p->DeclareLocalParameter("Elapsed", QZPARAM_INTEGER, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakeTimer(QzObject** out) {
    QzBehaviorPrototype* p = Start("Timer", &TimerRun);
    if (!p) return QZERR_OUTOFMEMORY;
    // The type must stay a float, as TimerRun reads and writes the value through one.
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

QZERROR MakeRotate(QzObject** out) {
    QzBehaviorPrototype* p = Start("Rotate", &RotateRun);
    if (!p) return QZERR_OUTOFMEMORY;
    // Declared in the order of kRotateAxis (0) and kRotateAngle (1).
    p->DeclareInParameter("Axis", kVector, "0,1,0");
    p->DeclareInParameter("Angle", kAngle, "0:90");
    *out = p;
    return QZ_OK;
}

QZERROR MakeWaitMessage(QzObject** out) {
    QzBehaviorPrototype* p = Start("Wait Message", &WaitMessageRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Message", kString, "OnClick");
    *out = p;
    return QZ_OK;
}

QZERROR MakeSetDiffuse(QzObject** out) {
    QzBehaviorPrototype* p = Start("Set Diffuse", &SetDiffuseRun);
    if (!p) return QZERR_OUTOFMEMORY;
    // Has no default, so SetDiffuseRun must cope with an input that holds no material.
    p->DeclareInParameter("Material", kMaterial);
    p->DeclareInParameter("Diffuse", kColor, "255,255,255,255");
    *out = p;
    return QZ_OK;
}

QZERROR MakeSetAsActiveCamera(QzObject** out) {
    QzBehaviorPrototype* p = Start("Set As Active Camera", &SetAsActiveCameraRun);
    if (!p) return QZERR_OUTOFMEMORY;
    *out = p;
    return QZ_OK;
}

QZERROR MakeScaleByAttribute(QzObject** out) {
    QzBehaviorPrototype* p = Start("Scale By Attribute", &ScaleByAttributeRun);
    if (!p) return QZERR_OUTOFMEMORY;
    // These three follow kScaleAttribute, kScaleEmpty and kScaleFull (0, 1, 2). With the defaults
    // the owner grows along x alone.
    p->DeclareInParameter("Attribute", kString, "Progress");
    p->DeclareInParameter("Empty Scale", kVector, "0,1,1");
    p->DeclareInParameter("Full Scale", kVector, "1,1,1");
    *out = p;
    return QZ_OK;
}

void Declare(QzObjectArray* list, const char* name, QzGUID guid, const char* description, QzCreationFunction fn) {
    QzObjectDeclaration* d = CreateQzObjectDeclaration(name);
    // A declaration that can't be created is left out and the remaining blocks are still
    // registered.
    if (!d) return;
    d->SetType(QZDECLARATION_PROTOTYPE);
    d->SetGuid(guid);
    d->SetDescription(description);
    d->SetCategory("General");
    d->SetAuthorGuid(kAuthor);
    d->SetAuthorName("Zelk");
    d->SetVersion(0x00010000);
    // The same broad class is given for all blocks, even those needing a 3D entity or a camera,
    // which is why their run functions test the owner through OwnerAs.
    d->SetCompatibleClassId(QZCID_BEOBJECT);
    d->SetCreationFunction(fn);
    list->InsertRear(d);
}

}  // namespace

// No types of its own: the engine may unload it until a block is needed.
extern "C" __attribute__((visibility("default"))) int RegisterZELKExtensionsTypes() { return 0; }

// C linkage keeps the exported name unmangled, so it can be looked up by name. Nothing is built
// here: the list receives the Make functions to call later. The block names are repeated in the
// Start calls, so rename both together.
extern "C" __attribute__((visibility("default"))) void RegisterZELKExtensions(QzObjectArray* list) {
    if (!list) return;
    Declare(list, "Per Frame Counter", zblocks::kPerFrameCounter, "Counts the frames it runs", &MakeCounter);
    Declare(list, "Delayer", zblocks::kDelayer, "Fires its output some frames after its input", &MakeDelayer);
    Declare(list, "Timer", zblocks::kTimer, "Adds up the time of the frames it runs", &MakeTimer);
    Declare(list, "Parameter Setter", zblocks::kParameterSetter, "Copies its input parameter to its output",
            &MakeSetter);
    Declare(list, "Rotate", zblocks::kRotate, "Turns its owner about an axis, so many degrees a second", &MakeRotate);
    Declare(list, "Wait Message", zblocks::kWaitMessage, "Fires its output once its owner receives the message",
            &MakeWaitMessage);
    Declare(list, "Set Diffuse", zblocks::kSetDiffuse, "Gives a material its diffuse colour", &MakeSetDiffuse);
    Declare(list, "Set As Active Camera", zblocks::kSetAsActiveCamera,
            "Makes its owner, a camera, the viewpoint of every render context", &MakeSetAsActiveCamera);
    Declare(list, "Scale By Attribute", zblocks::kScaleByAttribute,
            "Scales its owner between two scales by a float attribute of the level", &MakeScaleByAttribute);
}
