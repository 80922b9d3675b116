// Scenes: a subset of a level's objects, each member with a descriptor that
// says whether it is active and what happens to it when the scene starts or
// is left (activation, restoring its initial value, keeping its state).
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); their chunk images hold ids.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzEngine.h"  // the host window messages
#include "sys/blockpool.h"

using QZ_SCENEOBJECT_FLAGS = std::uint32_t;
enum : std::uint32_t {
    QZ_SCENEOBJECT_ACTIVATE_AT_START = 0x1,
    QZ_SCENEOBJECT_RESTORE_AT_START = 0x2,
    QZ_SCENEOBJECT_KEEP_STATE = 0x4,
    QZ_SCENEOBJECT_ACTIVE = 0x8,
};

struct QzSceneObjectDesc {
    QZ_ID object = 0;
    QzStateChunk* initialValue = nullptr;   // owned
    QzStateChunk* lastTimeValue = nullptr;  // owned
    std::uint16_t flags = QZ_SCENEOBJECT_ACTIVATE_AT_START;
    std::int16_t refCount = 1;

    void Init(QZ_ID id);
    // Frees both chunks; back to a fresh unused record.
    void Clear();
};

class QzScene : public QzBeObject {
public:
    explicit QzScene(const char* name = nullptr);
    ~QzScene() override;

    QZ_CLASSID GetClassID() override { return QZCID_SCENE; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return QZ_OK; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    // Scenes never join scenes.
    void AddToScene(QzScene*, int) override {}
    void RemoveFromScene(QzScene*, int) override {}

    QZERROR AddObjectToScene(QzObject* obj, int dependencies);
    // AddObjectToScene of each of `objects` in turn (null entries skipped):
    // the same members in the same order, the same reference counts and the
    // same notices, in time proportional to what joins. Adding each object
    // of a chain of groups, or of target cameras each aiming at the next, on
    // its own walks the rest of the chain every time; here each object is
    // visited once, and the further visits it would have had only raise the
    // counts of what its first visit added. Objects leading on to one
    // another (groups holding each other, targets naming each other) count
    // each of them once for every way into their ring, as one at a time
    // does where the ring is a single loop.
    void AddObjectsToScene(QzObject* const* objects, int count, int dependencies);
    QZERROR RemoveObjectFromScene(QzObject* obj, int dependencies);
    int IsObjectHere(QzObject* obj);
    int GetObjectCount() const { return count_ - holes_; }
    QzObject* GetObjectA(int index);
    int GetObjectIndexInList(QzObject* obj);
    QZ_SCENEOBJECT_FLAGS GetObjectFlags(QzObject* obj);
    QZ_SCENEOBJECT_FLAGS GetObjectFlags(int index);
    void SetObjectFlags(QzObject* obj, QZ_SCENEOBJECT_FLAGS flags);
    void SetObjectFlags(int index, QZ_SCENEOBJECT_FLAGS flags);
    int IsObjectActive(QzObject* obj);
    int SetObjectInitialValue(QzObject* obj, QzStateChunk* chunk);
    int SetObjectInitialValue(int index, QzStateChunk* chunk);
    QzStateChunk* GetObjectInitialValue(QzObject* obj);
    QzStateChunk* GetObjectInitialValue(int index);
    int SetObjectLastTimeValue(QzObject* obj, QzStateChunk* chunk);
    int SetObjectLastTimeValue(int index, QzStateChunk* chunk);
    QzStateChunk* GetObjectLastTimeValue(QzObject* obj);
    QzStateChunk* GetObjectLastTimeValue(int index);
    void Activate(QzObject* obj, int reset);
    void DeActivate(QzObject* obj);
    QZERROR ComputeObjectList(QzObjectArray* out, QZ_CLASSID cid, int derived);
    QzLevel* GetLevel();
    void SetLevel(QzLevel* level);
    int GetLaunchedBefore() const { return launchedBefore_; }

    // Descriptor list.
    QzSceneObjectDesc* GetObjectDescriptor(QzObject* obj);
    QzSceneObjectDesc* GetDescriptorAt(int index);
    QzSceneObjectDesc* AppendDescriptor(QzObject* obj, int reuse, int* index);
    void RemoveDescriptorAt(int index);
    void AddObjectReference(QzObject* obj);
    void RemoveObjectReference(QzObject* obj);
    void CompactDescriptors();

    // Launch, leave, reset.
    void LaunchObjects(QzObjectArray* renderContexts, int reset, int resume);
    void LeaveScene(QzObjectArray* renderContexts);
    void ResetObjects();
    void ActivateBeObject(QzBeObject* obj, int index, int on, int reset);
    void ActivateScript(QzBehavior* script, int index, int on, int reset);

private:
    // Members answer their record's position: they close the holes first.
    friend class QzBeObject;
    friend class QzBehavior;
    // Before a member answers its record's position in `scene`: the holes
    // before it are closed, unless the scene itself is looking up a record's
    // slot. Nothing for an object of another kind (an id kept by a member
    // may since name one).
    static void SettlePositions(QzScene* scene);

    QZERROR ReadChunk(QzStateChunk* chunk, bool state);
    QzStateChunk* WriteChunk(QzStateChunk* base);
    void ReadOlderLayout(QzStateChunk* chunk, bool state);
    void RebuildFromItems(QzStateChunk* chunk, bool state);
    void DropDescriptors();
    // The record at `slot` emptied where it stands, so that no record after
    // it moves: an object's removal costs no shift of the others.
    void MakeHole(int slot);
    // The records after emptied ones moved up, in order: before anything
    // reads the records by position.
    void CloseHoles();
    QzSceneObjectDesc* AppendSlot(QzObject* obj, int* index);
    int IndexOf(QzObject* obj);
    // The record of the object with this id, searched; -1 without one.
    int FindDescriptor(QZ_ID id) const;
    bool IsCurrent();

    // The records held, grown by whole steps; the first count_ are in use,
    // holes_ of them emptied (object 0) and not yet closed up. Their memory
    // is kept by the process for the next scene once this one is gone: a
    // level's objects join its new scene right after the clearing that
    // destroyed the last level's (docs/benchmarks.md, "Keeping memory").
    sys::ProcessArray<QzSceneObjectDesc> descriptors_;
    std::int32_t count_ = 0;
    std::int32_t holes_ = 0;
    bool lookingUp_ = false;  // IndexOf is asking a member for its slot
    // While AddObjectsToScene adds an object the first time: every object
    // whose record that addition made or counted again, in order, with the
    // record's index.
    struct Referenced {
        QZ_ID object;
        std::int32_t index;
    };
    sys::ThreadArray<Referenced>* referenced_ = nullptr;
    std::int32_t Capacity() const { return static_cast<std::int32_t>(descriptors_.size()); }
    std::int32_t launchedBefore_ = 0;
    QZ_ID level_ = 0;
};

QzScene* CreateQzScene(const char* name);

// Joining and leaving scenes through the behavioral object: its scripts and
// then itself (leaving: itself, then its scripts).
void QzBeObjectAddToScene(QzBeObject* object, QzScene* scene, int dependencies);
void QzBeObjectRemoveFromScene(QzBeObject* object, QzScene* scene, int dependencies);
// The object's own way of joining or leaving (its AddToScene and
// RemoveFromScene); levels and scenes never join a scene.
void QzObjectAddToScene(QzBeObject* object, QzScene* scene, int dependencies);
void QzObjectRemoveFromScene(QzBeObject* object, QzScene* scene, int dependencies);
