// The behavioral object: the base of every object that carries behaviors.
// It keeps its scripts (run every frame by the behavior manager), its other
// attached behaviors, the parameters it owns, a priority among behavioral
// objects, the groups and scenes it belongs to and the messages of the last
// delivery.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzSceneList.h"

class QzGroup;
class QzMessage;

enum : std::uint32_t {
    QZ_BEOBJECT_INTERNAL = 0x400,  // engine-internal: never saved nor listed
};

// Copy-flag bits of QzBeObject::Copy (what the target keeps / takes).
enum : std::uint32_t {
    QZBECOPY_SCRIPTS = 0x2,
    QZBECOPY_ATTRIBUTES = 0x4,
    QZBECOPY_GROUPS = 0x10,
    QZBECOPY_SCENES = 0x20,
};

class QzBeObject : public QzObject {
public:
    explicit QzBeObject(const char* name = nullptr);
    ~QzBeObject() override;

    QZ_CLASSID GetClassID() override { return QZCID_BEOBJECT; }
    // The deletions Notify acts on while the deleted object is alive: the
    // lists it keeps hold objects of these classes only.
    static constexpr QzClassSet kDeleteReactions{QZCID_PARAMETEROUT, QZCID_BEHAVIOR, QZCID_SCENE, QZCID_GROUP};
    // Of those, the deletions of objects in its lists of scripts, behaviors
    // and parameters, which it holds: a composition's many behaviors and
    // parameters are each held by one object at most.
    static constexpr QzClassSet kHeldDeletions{QZCID_PARAMETEROUT, QZCID_BEHAVIOR};
    // The classes of a script's parts. Of these a kind of entity acting on
    // every other deletion holds only what its lists hold.
    static constexpr QzClassSet kScriptParts{QZCID_BEHAVIOR,          QZCID_BEHAVIORIO,   QZCID_BEHAVIORLINK,
                                             QZCID_PARAMETERIN,       QZCID_PARAMETEROUT, QZCID_PARAMETERLOCAL,
                                             QZCID_PARAMETEROPERATION};
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    int IsInScene(QzScene* scene, int* descriptorIndex) override;
    int GetSceneCount() override { return scenes_.Count(); }
    QzScene* GetScene(int index, int* descriptorIndex) override;
    void AddToSceneList(QzScene* scene, int descriptorIndex) override;
    void RemoveFromSceneList(QzScene* scene) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    // Joining and leaving a scene: its scripts and then itself (leaving:
    // itself, then its scripts). Places and groups take their members along,
    // scene objects their own dependents.
    virtual void AddToScene(QzScene* scene, int dependencies);       // 15
    virtual void RemoveFromScene(QzScene* scene, int dependencies);  // 16

    // Scripts and behaviors.
    QZERROR AddScript(QzBehavior* script);
    QzBehavior* RemoveScript(int index);
    QzBehavior* RemoveScript(QZ_ID id);
    QZERROR RemoveAllScripts();
    QzBehavior* GetScript(int index);
    int GetScriptCount() const;
    QZERROR AddBehavior(QzBehavior* behavior);
    QzBehavior* RemoveBehavior(int index);
    QzBehavior* RemoveBehavior(QZ_ID id);
    QZERROR RemoveAllBehaviors();
    QzBehavior* GetBehavior(int index);
    int GetBehaviorCount() const;
    void SortScripts();
    void ExecuteBehaviors(int deltaTime);
    void ResetExecutionTime();
    int CallBehaviorCallbackFunction(QzGUID guid, int message, void* argument);
    float GetLastExecutionTime() const { return lastExecutionTime_; }
    void AddExecutionTime(float seconds) { lastExecutionTime_ += seconds; }
    void SetLastExecutionTime(float seconds) { lastExecutionTime_ = seconds; }
    // Answers 1 when lists of an older layout were converted.
    int FixBehaviorLists();

    // Priority and flags.
    int GetPriority() const { return priority_; }
    void SetPriority(int priority);
    // Out of line: behavior modules built outside the suite link against them.
    QZERROR SetBeObjectFlags(std::uint32_t flags);
    std::uint32_t GetBeObjectFlags() const;
    QZERROR SetModificationFlag(std::uint32_t flags);
    std::uint32_t GetModificationFlag() const;

    // Groups.
    int AddToGroup(QzGroup* group);
    int RemoveFromGroup(QzGroup* group);
    int IsInGroup(QzGroup* group);
    QzGroup* GetGroup(int index);
    int GetGroupCount() const;
    void RemoveFromAllGroups();
    void RemoveFromAllScenes();

    // Messages of the last delivery (each holds one reference).
    int GetLastFrameMessageCount();
    QzMessage* GetLastFrameMessage(int index);
    QZERROR AddLastFrameMessage(QzMessage* message);
    QZERROR FlushLastFrameMessages();

    // Waiting for messages.
    void SetAsWaitingForMessages(int waiting);
    int IsWaitingForMessages() const { return waiting_ > 0 ? 1 : 0; }

    // The owned parameters (filled from files).
    int GetParameterCount() const;
    QzObject* GetParameter(int index);

private:
    QzObjectArray* HeldList();
    QzBehavior* RemoveFromList(QzObjectArray*& list, int index, int dependencies);
    void RemoveScriptsFromScenes(QzObjectArray* list, int dependencies);

    QzObjectArray* groups_ = nullptr;
    QzObjectArray* parameters_ = nullptr;
    QzObjectArray* behaviors_ = nullptr;
    QzObjectArray* scripts_ = nullptr;
    std::uint32_t flags_ = 0;
    std::int32_t waiting_ = 0;
    std::int32_t priority_ = 0;
    float lastExecutionTime_ = 0.0f;
    QzSceneList scenes_;
};

QzBeObject* CreateQzBeObject(const char* name);
// Sort comparison: b's priority minus a's (highest first).
int CompareBeObjectPriority(QzObject* a, QzObject* b);
// The class mask given to attribute removal: the bit of class 2 is set by
// every construction of a behavioral object.
const std::uint32_t* QzBeObjectClassMask();
