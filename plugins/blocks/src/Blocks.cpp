// General building blocks: a per-frame counter, a delayer, a timer, a
// parameter setter, and the blocks of the sample compositions: rotation,
// waiting for a message, a material's colour, the active camera and a
// scale driven by a level attribute. Then the blocks that make content
// interactive: keyboard and mouse, movement, logic, sound, proximity,
// visibility and messages.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzWaveSound.h"
#include "WyVector.h"
#include "win/winuser.h"

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "blocks/Blocks.h"

namespace {

// Parameter type ids for the Declare...Parameter calls in the Make functions below. A run function
// reads a value as raw bytes, so the type chosen there and the C++ type read here have to agree in
// size.
constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};
constexpr QzGUID kAngle{0x11262CF5, 0x30B0233A};
constexpr QzGUID kString{0x6BD010E2, 0x115617EA};
constexpr QzGUID kVector{0x48824EAE, 0x2FE47960};
constexpr QzGUID kColor{0x57D42FEE, 0x7CBB3B91};
constexpr QzGUID kMaterial{0x55AB12CD, 0x22AE6A8B};
// Not a parameter type: Declare stamps it on each block as its author.
constexpr QzGUID kAuthor{0x6B1D0C00, 0x2E55A000};
constexpr QzGUID kInteger{0x5A5716FD, 0x44E276D7};
constexpr QzGUID kBoolean{0x1AD52A8E, 0x5E741920};
constexpr QzGUID kKey{0xFA6E1BDD, 0x62D2ABD7};
constexpr QzGUID kComparison{0x79B90856, 0x75D070FF};
constexpr QzGUID kSound{0x40194410, 0x3A773F80};
constexpr QzGUID kEntity{0x5B8A05D5, 0x31EA28D4};
constexpr QzGUID kObject{0x71D80779, 0x402F42F3};
// Scan codes of the arrow keys.
constexpr unsigned kKeyUp = 0xC8, kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyDown = 0xD0;
// Result bit that keeps a block active for the next frame.
constexpr int kStayActive = 1;

// Settings and local parameters share one numbering, in the order they are declared: in the
// Delayer 0 is "Frames" and 1 is "Elapsed". Answers 0 when the read writes nothing.
int ReadInt(QzBehavior* b, int local) {
    std::int32_t v = 0;
    b->GetLocalParameterValue(local, &v);
    return v;
}

// The running total lives in the output parameter itself, so firing "In" again goes on from the
// old count instead of starting over. With "Step" 5 the frames give 5, 10, 15.
int CounterRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    std::int32_t count = 0;
    b->GetOutputParameterValue(0, &count);
    count += ReadInt(b, 0);
    b->SetOutputParameterValue(0, &count);
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// The run that receives "In" already counts as one. With "Frames" 3, "Elapsed" goes 1, 2, 3 and
// "Out" fires on the third run; with 1 or less it fires in the same run as "In". Another "In"
// during the wait starts the count again.
int DelayerRun(QzBehavior* b, int) {
    std::int32_t elapsed = 0;
    if (b->IsInputActive(0)) {
        b->ActivateInput(0, 0);
        b->SetLocalParameterValue(1, &elapsed);
    }
    // Read back from the block, since nothing in this function outlives the run; after an "In"
    // this picks up the 0 just stored.
    elapsed = ReadInt(b, 1) + 1;
    b->SetLocalParameterValue(1, &elapsed);
    if (elapsed >= ReadInt(b, 0)) {
        b->ActivateOutput(0, 1);
        // Returning 0 ends the per-frame runs until the next "In".
        return 0;
    }
    return kStayActive;
}

// As in CounterRun, the output parameter is the only store, so a later "In" adds to the old sum.
// Frames of 16, 17 and 16 ms leave 49 in "Elapsed".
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
    // Room for one 32-bit value, which fits the integer type MakeSetter gives both parameters. A
    // wider type there would need a larger buffer here.
    std::int32_t value = 0;
    b->GetInputParameterValue(0, &value);
    b->SetOutputParameterValue(0, &value);
    b->ActivateOutput(0, 1);
    return 0;
}

// The owner of a block when it is (or derives from) the class, else null.
template <class T>
T* OwnerAs(QzBehavior* b, QZ_CLASSID cid) {
    // The cast relies on the caller pairing T with the id of that same class; the compiler cannot
    // check the match. Callers treat null as "nothing to act on" and mostly still fire "Out".
    QzBeObject* owner = b->GetOwner();
    return owner && QzIsChildClassOf(owner, cid) ? static_cast<T*>(owner) : nullptr;
}

// Answers a non-null string in either case, so callers may pass it on or look at its first
// character unchecked. It points at the parameter's own data, so use it within the run and don't
// keep it.
const char* InputText(QzBehavior* b, int i) {
    const char* text = static_cast<const char*>(b->GetInputParameterReadDataPtr(i));
    return text ? text : "";
}

// Expects a parameter whose value is three floats; the components stay 0 if the read writes
// nothing.
WyVector InputVector(QzBehavior* b, int i) {
    float v[3] = {0, 0, 0};
    b->GetInputParameterValue(i, v);
    return WyVector(v[0], v[1], v[2]);
}

// "Angle" is a rate, scaled by the frame's milliseconds so that the speed doesn't depend on the
// frame rate: a rate of 2 over a 20 ms frame turns the entity by 2 * 20 * 0.001 = 0.04. The entity
// is its own reference, so the axis is taken in its own frame.
int RotateRun(QzBehavior* b, int deltaTime) {
    b->ActivateInput(0, 0);
    if (auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY)) {
        WyVector axis = InputVector(b, zblocks::kRotateAxis);
        float perSecond = 0.0f;
        b->GetInputParameterValue(zblocks::kRotateAngle, &perSecond);
        // A zero axis gives no direction to turn about, so the entity is left as it is.
        if (axis.x != 0.0f || axis.y != 0.0f || axis.z != 0.0f)
            entity->Rotate(&axis, perSecond * static_cast<float>(deltaTime) * 0.001f, entity);
    }
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// Sleeps instead of polling: the run that sees "In" registers the wait and returns 0, so the block
// doesn't run each frame. A run without "In" is the wake-up and has to leave at once, or it would
// register a second wait.
int WaitMessageRun(QzBehavior* b, int) {
    // Woken by the message manager, which activates "Out" itself.
    if (!b->IsInputActive(0)) return 0;
    b->ActivateInput(0, 0);
    // The 0 is the output to activate, "Out", and the owner is the object whose messages count.
    // Nothing is fired here, so without a message manager the chain stops at this block.
    if (QzMessageManager* messages = QzGetMessageManager())
        messages->RegisterWait(InputText(b, zblocks::kWaitMessageName), b, 0, b->GetOwner());
    return 0;
}

int SetDiffuseRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    QzObject* o = b->GetInputParameterObject(zblocks::kSetDiffuseMaterial);
    // "Material" has no default value, so null is an ordinary case here; the class check has to
    // come before the cast.
    if (o && QzIsChildClassOf(o, QZCID_MATERIAL)) {
        // Starts as opaque black, which is what the material gets if the read writes nothing.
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
    // The null checks sit in the loop condition: with no camera as owner, or no render manager,
    // the loop makes no pass and "Out" still fires.
    for (int i = 0; camera && manager && i < manager->GetRenderContextCount(); ++i)
        if (QzRenderContext* rc = manager->GetRenderContext(i)) rc->AttachViewpointToCamera(camera);
    b->ActivateOutput(0, 1);
    return 0;
}

// Looks the attribute up by name on every frame, so the scale follows changes to the attribute, to
// the current level and to the block's own inputs.
int ScaleByAttributeRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY);
    QzLevel* level = QzGetCurrentLevel();
    QzParameterOut* p =
        level ? QzObjectAttributes::GetAttributeParameter(level, InputText(b, zblocks::kScaleAttribute)) : nullptr;
    // The size check keeps GetValue from writing past the single float below. A level without the
    // attribute leaves the scale as it was.
    if (entity && p && p->GetDataSize() == static_cast<int>(sizeof(float))) {
        float value = 0.0f;
        p->GetValue(&value);
        // Holds the scale between the two ends: an attribute of 1.5 gives the full scale, not one
        // beyond it.
        value = std::clamp(value, 0.0f, 1.0f);
        WyVector empty = InputVector(b, zblocks::kScaleEmpty), full = InputVector(b, zblocks::kScaleFull);
        // Linear blend per component: from (0,1,1) to (1,1,1) a value of 0.25 gives (0.25,1,1).
        WyVector scale = empty + (full - empty) * value;
        entity->SetScale(&scale);
    }
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// ---- interactive content ----

// Blocks switched by "On" (input 0) and "Off" (input 1): true once "Off" has
// stopped it.
bool SwitchedOff(QzBehavior* b) {
    // "On" is cleared on every call, so a block that has to know whether it was just switched on
    // must look at input 0 before calling this. When both inputs are active in one run, "Off"
    // wins.
    b->ActivateInput(0, 0);
    if (!b->IsInputActive(1)) return false;
    b->ActivateInput(1, 0);
    return true;
}

// The argument doubles as the fallback: it comes back unchanged if the read writes nothing. T
// decides how many bytes there is room for, so it must match the parameter's type: int32_t for
// integers, keys, booleans and operators, float for floats and angles.
template <class T>
T InputValue(QzBehavior* b, int i, T value) {
    b->GetInputParameterValue(i, &value);
    return value;
}

// Outputs 0 and 1 are "Pressed" and "Released", in the order MakeKeyEvent lists them. The two key
// tests are independent, unlike those in MouseButtonRun, where a release holds back "Pressed".
int KeyEventRun(QzBehavior* b, int) {
    if (SwitchedOff(b)) return 0;
    const auto key = static_cast<unsigned>(InputValue<std::int32_t>(b, zblocks::kKeyEventKey, 0));
    if (QzInputManager* input = QzGetInputManager()) {
        if (input->IsKeyDown(key)) b->ActivateOutput(0, 1);
        if (input->IsKeyToggled(key)) b->ActivateOutput(1, 1);
    }
    return kStayActive;
}

int KeyboardControllerRun(QzBehavior* b, int deltaTime) {
    b->ActivateInput(0, 0);
    auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY);
    QzInputManager* input = QzGetInputManager();
    if (entity && input) {
        const float seconds = static_cast<float>(deltaTime) * 0.001f;
        // Opposite keys cancel out: up alone gives 1, down alone -1, both or neither 0. This
        // counts on IsKeyDown answering 0 or 1, because the difference also scales the step.
        const int ahead = input->IsKeyDown(kKeyUp) - input->IsKeyDown(kKeyDown);
        const int right = input->IsKeyDown(kKeyRight) - input->IsKeyDown(kKeyLeft);
        if (ahead) {
            const float speed = InputValue(b, zblocks::kControllerSpeed, 0.0f);
            // With a speed of 10 and a 20 ms frame, the up key moves the entity 10 * 0.02 = 0.2
            // units along its own Z axis.
            WyVector step(0.0f, 0.0f, static_cast<float>(ahead) * speed * seconds);
            entity->Translate(&step, entity);
        }
        // The turn comes after the move, so this frame's step still follows the heading the entity
        // had when the frame began.
        if (right) {
            const float turn = InputValue(b, zblocks::kControllerTurnSpeed, 0.0f);
            WyVector up(0.0f, 1.0f, 0.0f);
            entity->Rotate(&up, static_cast<float>(right) * turn * seconds, entity);
        }
    }
    b->ActivateOutput(0, 1);
    return kStayActive;
}

int TranslateRun(QzBehavior* b, int deltaTime) {
    b->ActivateInput(0, 0);
    if (auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY)) {
        // The vector is a speed per second: (0,0,1) over a 16 ms frame becomes a step of
        // (0,0,0.016).
        WyVector step = InputVector(b, zblocks::kTranslateVector) * (static_cast<float>(deltaTime) * 0.001f);
        // Booleans are read as 32-bit integers. The fallback of 1 agrees with the "TRUE" declared
        // in MakeTranslate.
        const bool own = InputValue<std::int32_t>(b, zblocks::kTranslateOwnFrame, 1) != 0;
        // The reference entity decides the frame: the entity itself for its own axes, null for the
        // world's.
        entity->Translate(&step, own ? entity : nullptr);
    }
    b->ActivateOutput(0, 1);
    return kStayActive;
}

// The 3D entity under the cursor in the first render context that shows one
// there, else null.
Qz3dEntity* PickUnderCursor(QzInputManager* input) {
    QzRenderManager* manager = QzGetRenderManager();
    if (!manager) return nullptr;
    QzPOINT cursor{};
    input->GetMousePosition(&cursor);
    for (int i = 0; i < manager->GetRenderContextCount(); ++i) {
        QzRenderContext* rc = manager->GetRenderContext(i);
        // A null context yields a null window, so the one window test below covers both cases and
        // rc can be used for the pick.
        HWND window = rc ? rc->GetWindowHandle() : nullptr;
        // A fresh copy for each context, since ScreenToClient converts the point in place and the
        // next window needs the screen position again.
        POINT p{cursor.x, cursor.y};
        RECT client{};
        if (!window || !ScreenToClient(window, &p) || !GetClientRect(window, &client)) continue;
        // Right and bottom lie just outside the client area: a window 800 pixels wide takes x from
        // 0 to 799.
        if (p.x < client.left || p.y < client.top || p.x >= client.right || p.y >= client.bottom) continue;
        // A context with nothing under the cursor doesn't end the search; the next one gets its
        // turn.
        if (Qz3dEntity* picked = rc->Pick(p.x, p.y)) return picked;
    }
    return nullptr;
}

int MouseClickOnObjectRun(QzBehavior* b, int) {
    if (SwitchedOff(b)) return 0;
    QzInputManager* input = QzGetInputManager();
    QzBeObject* owner = b->GetOwner();
    // Picking draws nothing but walks the scene: only on a click.
    if (input && owner && input->IsMouseClicked(QZ_MOUSEBUTTON_0)) {
        // Climbs from the picked entity through its parents, so a click on a wheel also counts for
        // the car it hangs from. An owner that is no 3D entity matches nothing on the way up.
        for (Qz3dEntity* e = PickUnderCursor(input); e; e = e->GetParent())
            if (e == owner) {
                b->ActivateOutput(0, 1);
                break;
            }
    }
    return kStayActive;
}

int MouseButtonRun(QzBehavior* b, int) {
    if (SwitchedOff(b)) return 0;
    static constexpr QZ_MOUSEBUTTON kButtons[] = {QZ_MOUSEBUTTON_0, QZ_MOUSEBUTTON_1, QZ_MOUSEBUTTON_2};
    // The clamp keeps the index inside kButtons: -1 reads as the left button and 7 as the middle
    // one.
    const int index = std::clamp(InputValue<std::int32_t>(b, zblocks::kMouseButtonIndex, 0), 0, 2);
    if (QzInputManager* input = QzGetInputManager()) {
        // A button still reads as down the frame it goes up.
        const bool released = input->IsMouseClicked(kButtons[index]) != 0;
        // The frame of the release fires "Released" alone.
        if (!released && input->IsMouseButtonDown(kButtons[index])) b->ActivateOutput(0, 1);
        if (released) b->ActivateOutput(1, 1);
    }
    return kStayActive;
}

// The case numbers are the values of the comparison parameter type, with 1 for "Equal", the
// default in MakeTest. An unknown operator answers false, so the block fires "False". Equality is
// exact, with no tolerance for rounding.
bool Compare(int op, float a, float c) {
    switch (op) {
    case 1:
        return a == c;
    case 2:
        return a != c;
    case 3:
        return a < c;
    case 4:
        return a <= c;
    case 5:
        return a > c;
    case 6:
        return a >= c;
    default:
        return false;
    }
}

int TestRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    const bool result = Compare(InputValue<std::int32_t>(b, zblocks::kTestOperator, 1),
                                InputValue(b, zblocks::kTestA, 0.0f), InputValue(b, zblocks::kTestB, 0.0f));
    // Output 0 is "True" and output 1 is "False", by their order in MakeTest.
    b->ActivateOutput(result ? 0 : 1, 1);
    return 0;
}

// With "Count" 3, "Index" goes 1, 2, 3 and fires "Loop", "Loop", "Out"; the next activation wraps
// it to 1 and fires "Loop" again. The index is kept in the output parameter between runs.
int ActivationCounterRun(QzBehavior* b, int) {
    std::int32_t index = 0;
    b->GetOutputParameterValue(0, &index);
    // Handled before "In", so when both arrive in one run the activation counts as the first of a
    // new round.
    if (b->IsInputActive(1)) {
        b->ActivateInput(1, 0);
        index = 0;
    }
    if (b->IsInputActive(0)) {
        b->ActivateInput(0, 0);
        // At least 1, so a count of 0 or less behaves like 1 and each activation fires "Out".
        const std::int32_t count = std::max(InputValue<std::int32_t>(b, zblocks::kCounterCount, 1), 1);
        // Tests with >= rather than ==, so lowering "Count" in mid-round still wraps: at index 4
        // with a new count of 3 the next index is 1.
        index = (index >= count ? 0 : index) + 1;
        b->ActivateOutput(index >= count ? 0 : 1, 1);
    }
    // Stored outside the "In" branch so that a "Reset" on its own also shows up, as an index of 0.
    b->SetOutputParameterValue(0, &index);
    return 0;
}

int PlaySoundRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    QzObject* o = b->GetInputParameterObject(zblocks::kPlaySoundSound);
    // Wave and MIDI sounds are separate classes, each with its own Play, so each needs its own
    // check and cast. "Out" fires in the same run and marks the start of the sound, not its end.
    if (o && QzIsChildClassOf(o, QZCID_WAVESOUND))
        static_cast<QzWaveSound*>(o)->Play();
    else if (o && QzIsChildClassOf(o, QZCID_MIDISOUND))
        static_cast<QzMidiSound*>(o)->Play();
    b->ActivateOutput(0, 1);
    return 0;
}

int ProximityRun(QzBehavior* b, int) {
    // Switched on again, it judges afresh: an owner already near enters.
    std::int32_t inside = b->IsInputActive(0) ? 0 : ReadInt(b, 0);
    // Has to come after the line above, because SwitchedOff clears "On". Switching off fires no
    // "Exit", and the old "Inside" stays stored until the next "On" disregards it.
    if (SwitchedOff(b)) return 0;
    auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY);
    QzObject* o = b->GetInputParameterObject(zblocks::kProximityTarget);
    // The owner as its own target is ruled out, since its distance would be 0 in every frame. With
    // no usable target nothing fires and the state is kept.
    if (entity && o && o != entity && QzIsChildClassOf(o, QZCID_3DENTITY)) {
        WyVector a, c;
        entity->GetPosition(&a);
        static_cast<Qz3dEntity*>(o)->GetPosition(&c);
        const WyVector d = a - c;
        const float limit = InputValue(b, zblocks::kProximityDistance, 0.0f);
        // Compares squares to spare the square root. With an offset of (3,0,4) and a distance of
        // 5, 25 <= 25 counts as inside: the limit itself belongs to the near side.
        const std::int32_t now = d.x * d.x + d.y * d.y + d.z * d.z <= limit * limit ? 1 : 0;
        // Fires on a change of state only. As "On" starts from outside, an owner that is far away
        // at that moment fires no "Exit".
        if (now != inside) b->ActivateOutput(now ? 0 : 1, 1);
        inside = now;
    }
    b->SetLocalParameterValue(0, &inside);
    return kStayActive;
}

// Show (shown 1) and Hide (shown 0).
template <int shown>
int VisibilityRun(QzBehavior* b, int) {
    // The choice is a template argument because a run function receives just the block and the
    // frame time; each value yields a function of its own for MakeShow and MakeHide.
    b->ActivateInput(0, 0);
    if (auto* entity = OwnerAs<Qz3dEntity>(b, QZCID_3DENTITY)) entity->Show(shown);
    b->ActivateOutput(0, 1);
    return 0;
}

int SendMessageRun(QzBehavior* b, int) {
    b->ActivateInput(0, 0);
    QzObject* o = b->GetInputParameterObject(zblocks::kSendMessageRecipient);
    // A recipient that can't receive messages is treated like a missing one: the message goes to
    // the owner.
    QzBeObject* recipient = o && QzIsChildClassOf(o, QZCID_BEOBJECT) ? static_cast<QzBeObject*>(o) : b->GetOwner();
    const char* name = InputText(b, zblocks::kSendMessageName);
    QzMessageManager* messages = QzGetMessageManager();
    // The name is turned into a message type on each send, so changing "Message" takes effect at
    // the next "In". The owner goes along as the sender. An empty name sends nothing, yet "Out"
    // still fires.
    if (recipient && messages && name[0]) QzSendMessageSingle(messages->AddMessageType(name), recipient, b->GetOwner());
    b->ActivateOutput(0, 1);
    return 0;
}

// A prototype without pins, for the blocks that declare their own.
QzBehaviorPrototype* Bare(const char* name, QzBehaviorFunction fn) {
    // Null is passed up through Start and Switched to the Make functions, which turn it into
    // QZERR_OUTOFMEMORY.
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype(name);
    if (!p) return nullptr;
    p->SetFunction(fn);
    p->SetBehaviorFlags(QZBEHAVIOR_DEFAULTFLAGS);
    return p;
}

// Makes "In" input 0 and "Out" output 0, the positions the run functions use as plain numbers.
QzBehaviorPrototype* Start(const char* name, QzBehaviorFunction fn) {
    QzBehaviorPrototype* p = Bare(name, fn);
    if (!p) return nullptr;
    p->DeclareInput("In");
    p->DeclareOutput("Out");
    return p;
}

// A prototype switched by "On" and "Off" (see SwitchedOff), with its outputs.
QzBehaviorPrototype* Switched(const char* name, QzBehaviorFunction fn, std::initializer_list<const char*> outputs) {
    QzBehaviorPrototype* p = Bare(name, fn);
    if (!p) return nullptr;
    // "On" has to be declared before "Off", as SwitchedOff knows them by position. The outputs are
    // numbered in list order, so reordering a list means changing the ActivateOutput calls of its
    // block.
    p->DeclareInput("On");
    p->DeclareInput("Off");
    for (const char* output : outputs) p->DeclareOutput(output);
    return p;
}

// The creation functions share one contract: a prototype in *out and QZ_OK, or an error with *out
// left untouched. The order of the declarations inside them fixes the positions the run functions
// read, by plain number or through the enum in Blocks.h.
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
    // "Frames" before "Elapsed": DelayerRun reads them as 0 and 1.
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

QZERROR MakeRotate(QzObject** out) {
    QzBehaviorPrototype* p = Start("Rotate", &RotateRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Axis", kVector, "0,1,0");
    p->DeclareInParameter("Angle", kAngle, "0:90");
    *out = p;
    return QZ_OK;
}

QZERROR MakeWaitMessage(QzObject** out) {
    QzBehaviorPrototype* p = Start("Wait Message", &WaitMessageRun);
    if (!p) return QZERR_OUTOFMEMORY;
    // The same default as in Send Message, so a fresh pair of the two blocks already agrees on the
    // name.
    p->DeclareInParameter("Message", kString, "OnClick");
    *out = p;
    return QZ_OK;
}

QZERROR MakeSetDiffuse(QzObject** out) {
    QzBehaviorPrototype* p = Start("Set Diffuse", &SetDiffuseRun);
    if (!p) return QZERR_OUTOFMEMORY;
    // No default: until a material is supplied the block just passes "In" on to "Out".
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
    p->DeclareInParameter("Attribute", kString, "Progress");
    // These defaults differ in X alone, so the owner grows along one axis, like a progress bar.
    p->DeclareInParameter("Empty Scale", kVector, "0,1,1");
    p->DeclareInParameter("Full Scale", kVector, "1,1,1");
    *out = p;
    return QZ_OK;
}

QZERROR MakeKeyEvent(QzObject** out) {
    QzBehaviorPrototype* p = Switched("Key Event", &KeyEventRun, {"Pressed", "Released"});
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Key", kKey, "A");
    *out = p;
    return QZ_OK;
}

QZERROR MakeKeyboardController(QzObject** out) {
    QzBehaviorPrototype* p = Start("Keyboard Controller", &KeyboardControllerRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Speed", kFloat, "10");
    p->DeclareInParameter("Turn Speed", kAngle, "0:90");
    *out = p;
    return QZ_OK;
}

QZERROR MakeTranslate(QzObject** out) {
    QzBehaviorPrototype* p = Start("Translate", &TranslateRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Translation", kVector, "0,0,1");
    p->DeclareInParameter("Own Frame", kBoolean, "TRUE");
    *out = p;
    return QZ_OK;
}

QZERROR MakeMouseClickOnObject(QzObject** out) {
    QzBehaviorPrototype* p = Switched("Mouse Click On Object", &MouseClickOnObjectRun, {"Clicked"});
    if (!p) return QZERR_OUTOFMEMORY;
    *out = p;
    return QZ_OK;
}

QZERROR MakeMouseButton(QzObject** out) {
    QzBehaviorPrototype* p = Switched("Mouse Button", &MouseButtonRun, {"Pressed", "Released"});
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Button", kInteger, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakeTest(QzObject** out) {
    // Bare rather than Start, because the outputs are "True" and "False" instead of "Out".
    QzBehaviorPrototype* p = Bare("Test", &TestRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInput("In");
    p->DeclareOutput("True");
    p->DeclareOutput("False");
    p->DeclareInParameter("A", kFloat, "0");
    // Declared between "A" and "B", which makes "B" position 2 and not 1.
    p->DeclareInParameter("Operator", kComparison, "Equal");
    p->DeclareInParameter("B", kFloat, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakeActivationCounter(QzObject** out) {
    QzBehaviorPrototype* p = Bare("Counter", &ActivationCounterRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInput("In");
    p->DeclareInput("Reset");
    // "Out" comes before "Loop", so ActivationCounterRun fires output 0 at the end of a round and
    // 1 before it.
    p->DeclareOutput("Out");
    p->DeclareOutput("Loop");
    p->DeclareInParameter("Count", kInteger, "3");
    p->DeclareOutParameter("Index", kInteger, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakePlaySound(QzObject** out) {
    QzBehaviorPrototype* p = Start("Play Sound", &PlaySoundRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Sound", kSound);
    *out = p;
    return QZ_OK;
}

QZERROR MakeProximity(QzObject** out) {
    QzBehaviorPrototype* p = Switched("Proximity", &ProximityRun, {"Enter", "Exit"});
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Target", kEntity);
    p->DeclareInParameter("Distance", kFloat, "1");
    // A local parameter rather than an output: it carries the near or far state from one frame to
    // the next without offering it to other blocks.
    p->DeclareLocalParameter("Inside", kInteger, "0");
    *out = p;
    return QZ_OK;
}

QZERROR MakeShow(QzObject** out) {
    QzBehaviorPrototype* p = Start("Show", &VisibilityRun<1>);
    if (!p) return QZERR_OUTOFMEMORY;
    *out = p;
    return QZ_OK;
}

QZERROR MakeHide(QzObject** out) {
    QzBehaviorPrototype* p = Start("Hide", &VisibilityRun<0>);
    if (!p) return QZERR_OUTOFMEMORY;
    *out = p;
    return QZ_OK;
}

QZERROR MakeSendMessage(QzObject** out) {
    QzBehaviorPrototype* p = Start("Send Message", &SendMessageRun);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInParameter("Message", kString, "OnClick");
    // May stay empty; SendMessageRun then falls back on the owner.
    p->DeclareInParameter("Recipient", kObject);
    *out = p;
    return QZ_OK;
}

void Declare(QzObjectArray* list, const char* name, QzGUID guid, const char* description, QzCreationFunction fn,
             const char* category = "General") {
    QzObjectDeclaration* d = CreateQzObjectDeclaration(name);
    // A declaration that can't be created is skipped, and the blocks after it are still
    // registered.
    if (!d) return;
    d->SetType(QZDECLARATION_PROTOTYPE);
    d->SetGuid(guid);
    d->SetDescription(description);
    d->SetCategory(category);
    d->SetAuthorGuid(kAuthor);
    d->SetAuthorName("Zelk");
    d->SetVersion(0x00010000);
    // The same wide class for every block, even those that need a 3D entity or a camera. That is
    // why the run functions check their owner through OwnerAs.
    d->SetCompatibleClassId(QZCID_BEOBJECT);
    d->SetCreationFunction(fn);
    // Added once it is fully filled in; the order of the Declare calls is the order in the list.
    list->InsertRear(d);
}

// Their categories all sort after "General": the catalogue lists categories
// alphabetically, and the general blocks keep their first place in it.
void DeclareInteractive(QzObjectArray* list) {
    using namespace zblocks;
    // Each call ties a GUID from Blocks.h to the function that builds its prototype, so the two
    // must belong to the same block. The name here repeats the one given to the prototype.
    Declare(list, "Key Event", kKeyEvent, "Fires while a key is held and once as it goes up", &MakeKeyEvent, "Input");
    Declare(list, "Keyboard Controller", kKeyboardController,
            "Moves its owner with the up and down arrow keys and turns it with the left and right ones",
            &MakeKeyboardController, "Input");
    Declare(list, "Mouse Click On Object", kMouseClickOnObject, "Fires when a left click picks its owner",
            &MakeMouseClickOnObject, "Input");
    Declare(list, "Mouse Button", kMouseButton, "Fires while a mouse button is held and once as it goes up",
            &MakeMouseButton, "Input");
    Declare(list, "Translate", kTranslate, "Moves its owner by a vector a second, in its own or the world's frame",
            &MakeTranslate, "Movement");
    Declare(list, "Test", kTest, "Compares two values and fires True or False", &MakeTest, "Logic");
    Declare(list, "Counter", kCounter, "Fires its output every so many activations", &MakeActivationCounter, "Logic");
    Declare(list, "Send Message", kSendMessage, "Sends a message to an object, its owner by default", &MakeSendMessage,
            "Logic");
    Declare(list, "Play Sound", kPlaySound, "Plays a sound", &MakePlaySound, "Sound");
    Declare(list, "Proximity", kProximity, "Fires as its owner comes within a distance of another entity and leaves it",
            &MakeProximity, "Sensors");
    Declare(list, "Show", kShow, "Shows its owner", &MakeShow, "Visibility");
    Declare(list, "Hide", kHide, "Hides its owner", &MakeHide, "Visibility");
}

}  // namespace

// No types of its own: the engine may unload it until a block is needed.
extern "C" __attribute__((visibility("default"))) int RegisterZELKExtensionsTypes() { return 0; }

// C linkage and default visibility keep the name plain and exported, so that it can be looked up
// in the loaded library. A null list registers nothing.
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
    DeclareInteractive(list);
}
