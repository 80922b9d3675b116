// Behaviors: activation inputs and outputs, the links of a graph, and the
// behavior object itself (a building block run by one function, or a graph
// of sub-behaviors run in priority order).
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers: cached link ends, the graph cache,
// the execution stack, the callback argument); none of them is saved.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzSceneList.h"

class QzParameterIn;
class QzParameterOut;
class QzParameterLocal;
class QzParameterOperation;
class QzDebugContext;
class QzBehaviorPrototype;
struct QzBehaviorGraphCache;

// ---- inputs and outputs ----
enum : std::uint32_t {
    QZBEHAVIORIO_TYPEMASK = 0xFF,
    QZBEHAVIORIO_IN = 1,
    QZBEHAVIORIO_OUT = 2,
    QZBEHAVIORIO_ACTIVE = 0x100,
};

class QzBehaviorIO : public QzObject {
public:
    explicit QzBehaviorIO(const char* name);

    QZ_CLASSID GetClassID() override { return QZCID_BEHAVIORIO; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return 0; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    void SetType(int type) { flags_ = (flags_ & ~QZBEHAVIORIO_TYPEMASK) | (static_cast<std::uint32_t>(type) & 0xFF); }
    int GetType() const { return static_cast<int>(flags_ & QZBEHAVIORIO_TYPEMASK); }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    std::uint32_t GetFlags() const { return flags_; }
    void Activate(int active) {
        if (active)
            flags_ |= QZBEHAVIORIO_ACTIVE;
        else
            flags_ &= ~QZBEHAVIORIO_ACTIVE;
    }
    std::uint32_t IsActive() const { return flags_ & QZBEHAVIORIO_ACTIVE; }
    int SetOwner(QzBehavior* behavior);
    QzBehavior* GetOwner() const;
    QZ_ID GetOwnerID() const { return owner_; }

private:
    QZERROR ReadChunk(QzStateChunk* chunk);

    QzHeldId owner_;
    std::uint32_t flags_ = 0;
};

enum : std::uint32_t {
    QZLINK_QUEUED = 0x1,  // in its graph's list of links active in N frames
    QZLINK_FIRED = 0x2,   // fired or counted down during the graph's last pass
};

class QzBehaviorLink : public QzObject {
public:
    explicit QzBehaviorLink(const char* name);

    QZ_CLASSID GetClassID() override { return QZCID_BEHAVIORLINK; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return 0; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    QZERROR SetInBehaviorIO(QzBehaviorIO* io);
    QZERROR SetOutBehaviorIO(QzBehaviorIO* io);
    QzBehaviorIO* GetInBehaviorIO() const;
    QzBehaviorIO* GetOutBehaviorIO() const;
    QZ_ID GetInID() const { return in_; }
    QZ_ID GetOutID() const { return out_; }
    void SetActivationDelay(int delay) { delay_ = static_cast<std::int16_t>(delay); }
    int GetActivationDelay() const { return delay_; }
    void SetInitialActivationDelay(int delay) { initialDelay_ = static_cast<std::int16_t>(delay); }
    int GetInitialActivationDelay() const { return initialDelay_; }
    void ResetActivationDelay() { delay_ = initialDelay_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    std::uint32_t GetFlags() const { return flags_; }

    // Pointer forms of the two ends, valid while the owning graph's cache is.
    // What a graph pass reads of a link (the destination, the delays and
    // the flags) lies first, in 16 bytes that no memory line boundary cuts.
    QzBehaviorIO* cachedOut = nullptr;

private:
    std::int16_t delay_ = 1;
    std::int16_t initialDelay_ = 1;
    std::uint32_t flags_ = 0;

public:
    QzBehaviorIO* cachedIn = nullptr;

private:
    QZERROR ReadChunk(QzStateChunk* chunk);

    QzHeldId in_;
    QzHeldId out_;
};

QzBehaviorIO* CreateQzBehaviorIO(const char* name);
QzBehaviorLink* CreateQzBehaviorLink(const char* name);

// ---- behaviors ----
using QZ_BEHAVIOR_FLAGS = std::uint32_t;
using QZ_BEHAVIOR_TYPE = std::uint32_t;
enum : std::uint32_t {
    QZBEHAVIOR_ACTIVE = 0x00000001,
    QZBEHAVIOR_ENABLED = 0x00000004,
    QZBEHAVIOR_USEFUNCTION = 0x00000008,
    QZBEHAVIOR_BREAKPOINT = 0x00000010,
    QZBEHAVIOR_WAITSFORMESSAGE = 0x00000040,
    QZBEHAVIOR_TOPLEVEL = 0x00004000,
    QZBEHAVIOR_FROMPROTOTYPE = 0x00008000,
    QZBEHAVIOR_TARGETABLE = 0x00040000,
    QZBEHAVIOR_STACKED = 0x00100000,
    QZBEHAVIOR_EXECUTEDTHISFRAME = 0x00200000,
    QZBEHAVIOR_DEACTIVATENEXTFRAME = 0x00400000,
    QZBEHAVIOR_RESETNEXTFRAME = 0x00800000,
    QZBEHAVIOR_ACTIVATENEXTFRAME = 0x10000000,
    QZBEHAVIOR_DEFAULTFLAGS = 0x400C,
    QZBEHAVIOR_NEXTFRAMEMASK = 0xEF3FFFFF,  // clears the three next-frame flags
    QZBEHAVIOR_TYPE_SCRIPT = 0x1,
};

// Callback messages and the mask bits that gate them.
enum : int {
    QZCB_PRESAVE = 1,
    QZCB_DELETE = 2,
    QZCB_ATTACH = 3,
    QZCB_DETACH = 4,
    QZCB_PAUSE = 5,
    QZCB_RESUME = 6,
    QZCB_PREEXECUTE = 7,
    QZCB_POSTEXECUTE = 8,
    QZCB_RESET = 9,
    QZCB_POSTSAVE = 10,
    QZCB_LOAD = 11,
    QZCB_EDITED = 12,
    QZCB_SETTINGSEDITED = 13,
    QZCB_READSTATE = 14,
    QZCB_NEWSCENE = 15,
    QZCB_ACTIVATESCRIPT = 16,
    QZCB_DEACTIVATESCRIPT = 17,
};
enum : std::uint32_t {
    QZCBMASK_PRESAVE = 0x1,
    QZCBMASK_ATTACH = 0x4,
    QZCBMASK_DETACH = 0x8,
    QZCBMASK_PREEXECUTE = 0x40,
    QZCBMASK_POSTEXECUTE = 0x80,
    QZCBMASK_POSTSAVE = 0x100,
    QZCBMASK_LOAD = 0x200,
    QZCBMASK_EDITED = 0x400,
    QZCBMASK_SETTINGSEDITED = 0x800,
    QZCBMASK_RESET = 0x1000,
    QZCBMASK_NEWSCENE = 0x2000,
};

using QzBehaviorFunction = int (*)(QzBehavior* behavior, int deltaTime);
using QzBehaviorCallback = long (*)(int message, QzBehavior* behavior, void* argument);

class QzBehavior : public QzObject {
public:
    explicit QzBehavior(const char* name);
    ~QzBehavior() override;

    QZ_CLASSID GetClassID() override { return QZCID_BEHAVIOR; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return 0; }
    int IsInScene(QzScene* scene, int* descriptorIndex) override;
    int GetSceneCount() override { return scenes_.Count(); }
    QzScene* GetScene(int index, int* descriptorIndex) override;
    void AddToSceneList(QzScene* scene, int descriptorIndex) override;
    void RemoveFromSceneList(QzScene* scene) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    // Copies this behavior's fields and whole graph into `target`.
    QZERROR CopyInto(QzBehavior* target);

    // From and to prototypes.
    long InitFromGuid(QzGUID guid);
    long InitFctPtrFromGuid(QzGUID guid);
    long InitFctPtrFromPrototype(QzBehaviorPrototype* prototype);
    long InitFromPrototype(QzBehaviorPrototype* prototype);
    QzBehaviorPrototype* GeneratePrototype(const char* name, unsigned long value, int makeGuid);

    // Inputs and outputs.
    int AddInput(const char* name);
    int AddOutput(const char* name);
    QzBehaviorIO* CreateInput(const char* name);
    QzBehaviorIO* CreateOutput(const char* name);
    QzBehaviorIO* GetInput(int i);
    QzBehaviorIO* GetOutput(int i);
    int GetInputCount() const { return inputs_.GetCount(); }
    int GetOutputCount() const { return outputs_.GetCount(); }
    int GetInputPosition(QzBehaviorIO* io);
    int GetOutputPosition(QzBehaviorIO* io);
    QzBehaviorIO* RemoveInput(int i);
    QzBehaviorIO* RemoveOutput(int i);
    QZERROR DeleteInput(int i);
    QZERROR DeleteOutput(int i);
    QzBehaviorIO* ReplaceInput(int i, QzBehaviorIO* io);
    QzBehaviorIO* ReplaceOutput(int i, QzBehaviorIO* io);
    void ActivateInput(int i, int active);
    void ActivateOutput(int i, int active);
    int IsInputActive(int i);
    int IsOutputActive(int i);

    // Input parameters.
    QzParameterIn* CreateInputParameter(const char* name, int type);
    QzParameterIn* CreateInputParameter(const char* name, QzGUID guid);
    QzParameterIn* InsertInputParameter(int i, const char* name, int type);
    void AddInputParameter(QzParameterIn* p);
    QZERROR ExportInputParameter(QzParameterIn* p);
    QzParameterIn* ReplaceInputParameter(int i, QzParameterIn* p);
    QzParameterIn* RemoveInputParameter(int i);
    QzParameterIn* GetInputParameter(int i);
    int GetInputParameterCount() const;
    int GetInputParameterPosition(QzParameterIn* p);
    QZERROR GetInputParameterValue(int i, void* buffer);
    void* GetInputParameterReadDataPtr(int i);
    QzObject* GetInputParameterObject(int i);
    void EnableInputParameter(int i, int enable);
    int IsInputParameterEnabled(int i);

    // Output parameters.
    QzParameterOut* CreateOutputParameter(const char* name, int type);
    QzParameterOut* CreateOutputParameter(const char* name, QzGUID guid);
    QzParameterOut* InsertOutputParameter(int i, const char* name, int type);
    void AddOutputParameter(QzParameterOut* p);
    QZERROR ExportOutputParameter(QzParameterOut* p);
    QzParameterOut* ReplaceOutputParameter(int i, QzParameterOut* p);
    QzParameterOut* RemoveOutputParameter(int i);
    QzParameterOut* GetOutputParameter(int i);
    int GetOutputParameterCount() const;
    int GetOutputParameterPosition(QzParameterOut* p);
    QZERROR SetOutputParameterValue(int i, void* buffer, int size = 0);
    QZERROR GetOutputParameterValue(int i, void* buffer);
    void* GetOutputParameterReadDataPtr(int i);
    void* GetOutputParameterWriteDataPtr(int i);
    QZERROR SetOutputParameterObject(int i, QzObject* object);
    QzObject* GetOutputParameterObject(int i);
    void EnableOutputParameter(int i, int enable);
    int IsOutputParameterEnabled(int i);

    // Local parameters.
    QzParameterLocal* CreateLocalParameter(const char* name, int type);
    QzParameterLocal* CreateLocalParameter(const char* name, QzGUID guid);
    void AddLocalParameter(QzParameterLocal* p);
    QzParameterLocal* RemoveLocalParameter(int i);
    QzParameterLocal* ReplaceLocalParameter(int i, QzParameterLocal* p);
    QzParameterLocal* GetLocalParameter(int i);
    int GetLocalParameterCount() const;
    int GetLocalParameterPosition(QzParameterLocal* p);
    QZERROR SetLocalParameterValue(int i, void* buffer, int size = 0);
    QZERROR GetLocalParameterValue(int i, void* buffer);
    void* GetLocalParameterReadDataPtr(int i);
    void* GetLocalParameterWriteDataPtr(int i);
    QZERROR SetLocalParameterObject(int i, QzObject* object);
    QzObject* GetLocalParameterObject(int i);

    // Sub-behaviors, links and operations.
    QZERROR AddSubBehavior(QzBehavior* b);
    // While held (the holds nest), added sub-behaviors join the list at its
    // end; the last release sorts the list by priority once, which gives the
    // order adding each in turn gives, at one pass instead of one per add.
    void HoldSubBehaviorOrder();
    void ReleaseSubBehaviorOrder();
    QzBehavior* RemoveSubBehavior(int i);
    QzBehavior* RemoveSubBehavior(QZ_ID id);
    // While held (process-wide; the holds nest), removals from one graph in
    // a row make its compatible class again once, when another behavior's
    // class changes or at the last release, instead of once per removed
    // sub-behavior: the classes that the removals one by one leave, at one
    // walk of the list instead of one per removal.
    static void HoldCompatibleClasses();
    static void ReleaseCompatibleClasses();
    QzBehavior* GetSubBehavior(int i);
    int GetSubBehaviorCount() const;
    QZERROR AddSubBehaviorLink(QzBehaviorLink* link);
    QzBehaviorLink* RemoveSubBehaviorLink(QZ_ID id);
    QzBehaviorLink* RemoveSubBehaviorLink(int i);
    QzBehaviorLink* GetSubBehaviorLink(int i);
    int GetSubBehaviorLinkCount() const;
    QZERROR AddParameterOperation(QzParameterOperation* op);
    QzParameterOperation* RemoveParameterOperation(int i);
    QzParameterOperation* RemoveParameterOperation(QZ_ID id);
    QzParameterOperation* RemoveParameterOperation(QzParameterOperation* op);
    QzParameterOperation* GetParameterOperation(int i);
    int GetParameterOperationCount() const;
    QzObjectArray* GetLinkActiveInNFramesList() const { return nframeLinks_; }
    QZERROR RemoveLinkActiveInNFrames();

    // Owner, target, priority, activation and identity.
    QzBeObject* GetOwner() const;
    QZ_ID GetOwnerID() const { return owner_; }
    QZERROR SetOwner(QzBeObject* owner);
    QzBehavior* GetParent() const;
    QzBehavior* GetOwnerScript();
    QzObject* GetTarget();
    QZERROR UseTarget(int use);
    int IsUsingTarget() const { return target_ != 0 ? 1 : 0; }
    QzParameterIn* GetTargetParameter() const;
    QzParameterIn* ReplaceTargetParameter(QzParameterIn* p);
    QzParameterIn* RemoveTargetParameter();
    void SetAsTargetable(int targetable);
    std::uint32_t IsTargetable() const { return flags_ & QZBEHAVIOR_TARGETABLE; }
    void SetCompatibleClassID(QZ_CLASSID cid) { compatibleClass_ = cid; }
    QZ_CLASSID GetCompatibleClassID() const { return compatibleClass_; }
    void SetPriority(int priority);
    int GetPriority() const { return priority_; }
    void Activate(int active, int reset);
    std::uint32_t IsActive() const { return flags_ & QZBEHAVIOR_ACTIVE; }
    void Reset();
    void SetFlags(QZ_BEHAVIOR_FLAGS flags) { flags_ = flags; }
    QZ_BEHAVIOR_FLAGS GetFlags() const { return flags_; }
    void SetType(QZ_BEHAVIOR_TYPE type) { type_ = type; }
    QZ_BEHAVIOR_TYPE GetType() const { return type_; }
    void SetFunction(QzBehaviorFunction fn) { function_ = fn; }
    QzBehaviorFunction GetFunction() const { return function_; }
    void UseFunction() { flags_ |= QZBEHAVIOR_USEFUNCTION; }
    void UseGraph() { flags_ &= ~QZBEHAVIOR_USEFUNCTION; }
    std::uint32_t IsUsingFunction() const { return flags_ & QZBEHAVIOR_USEFUNCTION; }
    void SetEnabledFlag() { flags_ |= QZBEHAVIOR_ENABLED; }
    void RemoveEnabledFlag() { flags_ &= ~QZBEHAVIOR_ENABLED; }
    std::uint32_t GetEnabledFlag() const { return flags_ & QZBEHAVIOR_ENABLED; }
    void SetBreakPoint() { flags_ |= QZBEHAVIOR_BREAKPOINT; }
    void RemoveBreakPoint() { flags_ &= ~QZBEHAVIOR_BREAKPOINT; }
    std::uint32_t GetBreakPointStatus() const { return flags_ & QZBEHAVIOR_BREAKPOINT; }
    void SetWaitForMessage(bool wait) {
        if (wait)
            flags_ |= QZBEHAVIOR_WAITSFORMESSAGE;
        else
            flags_ &= ~QZBEHAVIOR_WAITSFORMESSAGE;
    }
    std::uint32_t WaitsForMessage() const { return flags_ & QZBEHAVIOR_WAITSFORMESSAGE; }
    void SetPrototypeGuid(QzGUID guid) { prototype_ = guid; }
    QzGUID GetPrototypeGuid() const { return prototype_; }
    void SetObjectModificationFlag(std::uint32_t flags) { modificationFlags_ = flags; }
    std::uint32_t GetObjectModificationFlag() const { return modificationFlags_; }
    float GetLastExecutionTime() const { return lastExecutionTime_; }
    void SetInterfaceChunk(QzStateChunk* chunk);
    int IsParentScriptActiveInScene(QzScene* scene);
    // From the prototype the behavior was made from (none: null / 0).
    const char* GetPrototypeName();
    std::uint32_t GetVersion();
    int IsLocalParameterSetting(int i);
    void SetInputParameterDefaultValue(QzParameterIn* in, QzParameterOut* out);
    QzStateChunk* GetInterfaceChunk() const { return interfaceChunk_; }

    // Callbacks and their error reports.
    void SetCallbackFunction(QzBehaviorCallback callback, std::uint32_t mask, void* argument) {
        callback_ = callback;
        callbackMask_ = mask;
        callbackArgument_ = argument;
    }
    QzBehaviorCallback GetCallbackFunction() const { return callback_; }
    std::uint32_t GetCallbackMask() const { return callbackMask_; }
    void* GetCallbackArgument() const { return callbackArgument_; }
    int CallCallbackFunction(int message, void* argument);
    int CallSubBehaviorsCallbackFunction(QzGUID guid, int message, void* argument);
    void NotifyEdition();
    void NotifySettingsEdition();

    // Execution.
    int Execute(int deltaTime);
    void BuildGraphCache();
    void InvalidateGraphCache();
    void ResetExecutionTime();
    void DebugPrepare();
    int DebugStep(float deltaTime, QzDebugContext* context);

private:
    friend struct QzBehaviorExecution;
    // The parts of a copy: the target made or checked; this behavior's
    // fields, inputs and outputs before the copies of the sub-behaviors; its
    // links and parameters once they are all there.
    QZERROR MakeCopyTarget(char* name, QzObject** target);
    void StartCopyInto(QzBehavior* target);
    QZERROR FinishCopyInto(QzBehavior* target);
    // What adding `b` does besides handing it this behavior's owner.
    QZERROR JoinSubBehavior(QzBehavior* b);
    void RecomputeCompatibleClass();
    // What a removed sub-behavior leaves to do: its marks and this one's class.
    void SubBehaviorLeft(QzBehavior* removed);
    static void MakeWaitingClass(QZ_ID except);
    // This graph's cache alone, made again.
    void BuildOwnGraphCache();
    // What InitFromPrototype makes of `prototype` before the sub-behaviors
    // (0, or the error that ends it), and after them, given them in order.
    long BeginFromPrototype(QzBehaviorPrototype* prototype);
    void FinishFromPrototype(QzBehaviorPrototype* prototype, const std::vector<QzBehavior*>& subs);
    // What GeneratePrototype declares in `prototype` after the sub-behaviors'
    // prototypes, whose indices `subIndex` gives by sub-behavior id.
    void DescribeGraph(QzBehaviorPrototype* prototype, std::map<QZ_ID, int>& subIndex);
    // What Execute does before anything else: counted, marked, its cache
    // made if needed; answers the time it started at.
    std::int64_t StartPass();
    int RunFunction(int deltaTime, bool catchAll);
    void FirstPhase();
    void BuildStack();
    void FollowOutputs(QzBehavior* child);
    void QueueLink(QzBehaviorLink* link);
    void StackInsert(QzBehavior* b);
    int EndOfPass(std::int64_t start);
    // The end of every pass but a block's call: whether a graph stays
    // active, its time, and a finished script's mark in the current scene.
    int Settle(std::int64_t start);
    void AddElapsed(std::int64_t start);

    QZ_ID owner_ = 0;
    QZ_ID parent_ = 0;
    // What a graph pass reads of each behavior it runs lies together, beside
    // the inputs and outputs its function activates: one frame touches as
    // few memory lines of each behavior as it can.
    QZ_BEHAVIOR_FLAGS flags_ = QZBEHAVIOR_DEFAULTFLAGS;
    std::int32_t priority_ = 0;
    QzBehaviorFunction function_ = nullptr;
    QzBehaviorCallback callback_ = nullptr;
    void* callbackArgument_ = nullptr;
    QzBehaviorGraphCache* cache_ = nullptr;
    std::uint32_t callbackMask_ = 0;
    QZ_BEHAVIOR_TYPE type_ = 0;
    QzObjectArray inputs_;
    QzObjectArray outputs_;
    // What a pass reads of the graph it runs, beyond the fields above, lies
    // together after the lists of inputs and outputs.
    float lastExecutionTime_ = 0.0f;
    QZ_CLASSID compatibleClass_ = QZCID_BEOBJECT;
    QzObjectArray* nframeLinks_ = nullptr;
    std::vector<QzBehavior*> stack_;
    QzGUID prototype_{};
    std::uint32_t modificationFlags_ = 0;
    QzHeldId target_;
    QzVirtualArray* inParams_ = nullptr;
    QzObjectArray* outParams_ = nullptr;
    QzObjectArray* locals_ = nullptr;
    QzObjectArray* operations_ = nullptr;
    QzObjectArray* subBehaviors_ = nullptr;
    QzObjectArray* links_ = nullptr;
    QzStateChunk* interfaceChunk_ = nullptr;
    QzSceneList scenes_;
    int lastCallbackFaulted_ = 0;  // the last callback call ended in a fault
    int subBehaviorOrderHolds_ = 0;
    // Every behavior nested in this one is known to have its owner (one
    // without sub-behaviors has it anyway): handing down the owner it has
    // then walks nothing, so a script built from its innermost graph up is
    // made in time linear in its depth. Once true here, true for everything
    // nested; false for everything above once false here.
    bool ownersUniform_ = false;
    bool OwnersUniform() const;
    // Where the owners nested in this behavior may no longer all be its
    // own: here and above.
    void ForgetOwnersUniform();
};

QzBehavior* CreateQzBehavior(const char* name);
// Sort comparison: right priority minus left priority (highest first).
int CompareBehaviorPriority(QzObject* a, QzObject* b);

// The console report of a failure inside behavior code: the behavior's
// name, "=>", the text, the context in brackets, then the script and owner
// lines. Bounded to the engine's 512-byte report.
void FormatBehaviorErrorReport(QzBehavior* behavior, const char* text, const char* context, int ownerLine,
                               int scriptLine);
void ReportBehaviorError(QzBehavior* behavior, const char* text, int message, int ownerLine, int scriptLine);
void ReportInfiniteLoop(QzBehavior* behavior);
// The name of a callback message ("Execution" outside 1..17).
const char* QzBehaviorMessageName(int message);
// The text of a translated fault code.
const char* QzBehaviorFaultText(std::uint32_t code);
