// The base of every engine object and the global functions over the
// object manager.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is persisted as is.
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

// Notification kinds of QzObject::Notify.
enum : int {
    QZNOTIFY_ISUSED = 0,   // arg: id of the other object
    QZNOTIFY_DELETE = 1,   // id of the deleted object, its class id
    QZNOTIFY_GETSIZE = 2,  // answers the object's memory size
    QZNOTIFY_MOVE = 3,
    QZNOTIFY_CHECK = 4,
};

// Copy-flags bit 0: the copy takes the source's name.
enum : std::uint32_t { QZCOPY_NAME = 0x1 };

using QzCopyCallback = void (*)(QzObject* source, std::uint32_t* firstFlags, std::uint32_t* copyFlags, void* userData);

// The argument of QzObject::Copy.
struct QzCopyContext {
    QzObject** target = nullptr;
    std::uint32_t firstFlags = 0;  // passed by address to the callback
    std::uint32_t copyFlags = 0;   // bit 0: copy the name
    std::uint32_t reserved = 0;    // meaning belongs to the callers
    QzCopyCallback callback = nullptr;
    void* userData = nullptr;
};

class QzObject {
public:
    // Registers the object with the object manager; copies `name`.
    explicit QzObject(const char* name = nullptr);
    QzObject(const QzObject&) = delete;
    QzObject& operator=(const QzObject&) = delete;

    // Virtual slots, in the order of the engine's object interface.
    virtual QZ_CLASSID GetClassID();                                   // 0
    virtual int Notify(int kind, QZ_ID id, int arg);                   // 1
    virtual QZERROR Copy(QzCopyContext* context);                      // 2
    virtual QZERROR CreateCopy(char* name, QzObject** target);         // 3
    virtual QzStateChunk* SaveState(std::uint32_t flags);              // 4
    virtual QZERROR ReadState(QzStateChunk* chunk);                    // 5
    virtual QzStateChunk* Save(QzFile* file, std::uint32_t flags);     // 6
    virtual QZERROR Load(QzStateChunk* chunk);                         // 7
    virtual int IsInScene(QzScene* scene, int* descriptorIndex);       // 8
    virtual int GetSceneCount();                                       // 9
    virtual QzScene* GetScene(int index, int* descriptorIndex);        // 10
    virtual void AddToSceneList(QzScene* scene, int descriptorIndex);  // 11
    virtual void RemoveFromSceneList(QzScene* scene);                  // 12
    virtual ~QzObject();                                               // 13
    virtual void PreSave(QzFile* file, std::uint32_t flags);           // 14

    // The copy target check of CreateCopy: a given `*target` must be of a
    // class derived from `cid`, not of `cid` itself; without one, `make()`
    // makes it. QZERR_INVALIDPARAMETER for a null pointer or a target of
    // another class, `failed` when nothing could be made, else QZ_OK.
    template <class Make>
    static QZERROR PrepareCopyTarget(QzObject** target, QZ_CLASSID cid, Make make, QZERROR failed = QZERR_OUTOFMEMORY) {
        if (!target) return QZERR_INVALIDPARAMETER;
        if (*target) return IsCopyTargetOf(*target, cid) ? QZ_OK : QZERR_INVALIDPARAMETER;
        *target = make();
        return *target ? QZ_OK : failed;
    }
    // Whether `target` is of a class strictly derived from `cid`.
    static bool IsCopyTargetOf(QzObject* target, QZ_CLASSID cid);

    void SetName(const char* name);
    char* GetName() const { return name_; }
    QZ_ID GetID() const { return id_; }
    void SetAppData(void* data) { appData_ = data; }
    void* GetAppData() const { return appData_; }
    int IsActiveInScene(QzScene* scene);
    int IsActiveInCurrentScene();

private:
    QZ_ID id_ = 0;
    char* name_ = nullptr;
    void* appData_ = nullptr;
};

QzObject* CreateQzObject(const char* name);

QzObject* QzGetObject(QZ_ID id);
QzObject* QzGetObjectByName(const char* name, QzObject* previous = nullptr);
QzObject* QzGetObjectByName(const char* name, QZ_CLASSID cid, QzObject* previous);
QzObject* QzGetObjectByNameAndClass(const char* name, QZ_CLASSID cid, QzObject* previous = nullptr);
QzObject* QzGetObjectByNameAndParentClass(const char* name, QZ_CLASSID cid, QzObject* previous = nullptr);
QZERROR QzGetObjectListByType(QZ_CLASSID cid, QzObjectArray* array, int derived);
int QzGetObjectsCountByClassID(QZ_CLASSID cid);
QZ_ID* QzGetObjectsListByClassID(QZ_CLASSID cid);
int QzObjectsByClass(QZ_CLASSID cid, int derived, QZ_ID* out);
QZERROR QzFindRootEntities(QzObjectArray* array);
QzObjectManager* QzGetObjectManager();

QZERROR QzDestroyObject(QzObject* object);
QZERROR QzDestroyObject(QZ_ID id);
QZERROR QzDestroyObjectAndFreeID(QZ_ID id);
QZERROR QzDestroyObjectByOwner(QzObject* object, QzObject* owner);
QZERROR QzDestroyObjectByOwner(QZ_ID id, QzObject* owner);
QZERROR QzDeleteObject(QzObject* object);
QZERROR QzDeleteObject(QZ_ID id);
QZERROR QzNotifyDelete(QzObject* object);
QZERROR QzNotifyDelete(QZ_ID id);
void QzNotifyDelete(QzObject* object, QzObject* deleted);
int QzNotifyMove(QzObject* object);
int QzCheckObject(QzObject* object);
void QzCheckAll();
int QzGetObjectSize(QzObject* object);
int QzIsObjectUsed(QzObject* object, QzObject* other);
QzObject* QzCreateCopy(char* name, QzObject* source);
QzStateChunk* QzSaveObjectState(QzObject* object, std::uint32_t flags);
QZERROR QzReadObjectState(QzObject* object, QzStateChunk* chunk);
void QzReadStateChunk(QzObject* object, QzStateChunk* chunk);
