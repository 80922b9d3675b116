// Managers: the base class of every engine manager, the registry with its
// callback lists, the dispatchers and manager DLLs.
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

// One entry of the object descriptor table of a save or a load; the
// composition file writer and reader define it.
struct QzObjectDescriptor;

// Callback bits of QzBaseManager::GetCallbackMask; bit i selects list i.
enum : std::uint32_t {
    QZMANAGER_ONOBJECTTOBEDELETED = 0x1,
    QZMANAGER_ONOBJECTDELETED = 0x2,
    QZMANAGER_PREPROCESS = 0x4,
    QZMANAGER_POSTPROCESS = 0x8,
    QZMANAGER_PRECLEARALL = 0x10,
    QZMANAGER_POSTCLEARALL = 0x20,
    QZMANAGER_ONQZINIT = 0x40,
    QZMANAGER_ONQZEND = 0x80,
    QZMANAGER_ONQZPLAY = 0x100,
    QZMANAGER_ONQZPAUSE = 0x200,
    QZMANAGER_PRELOAD = 0x400,
    QZMANAGER_PRESAVE = 0x800,
    QZMANAGER_PRELAUNCHSCENE = 0x1000,
    QZMANAGER_POSTLAUNCHSCENE = 0x2000,
    QZMANAGER_ONQZRESET = 0x4000,
    QZMANAGER_POSTLOAD = 0x8000,
    QZMANAGER_POSTSAVE = 0x10000,
};

class QzBaseManager {
public:
    QzBaseManager() = default;
    QzBaseManager(const QzBaseManager&) = delete;
    QzBaseManager& operator=(const QzBaseManager&) = delete;

    // Virtual slots, in the order of the engine's manager interface.
    virtual ~QzBaseManager() = default;                                                   // 0
    virtual QzStateChunk* SaveData(QzObjectDescriptor* table, int count);                 // 1
    virtual QZERROR LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count);  // 2
    virtual QZERROR PreClearAll();                                                        // 3
    virtual QZERROR PostClearAll();                                                       // 4
    virtual QZERROR PreProcess();                                                         // 5
    virtual QZERROR PostProcess();                                                        // 6
    virtual QZERROR PreLaunchScene();                                                     // 7
    virtual QZERROR PostLaunchScene();                                                    // 8
    virtual QZERROR OnQzInit();                                                           // 9
    virtual QZERROR OnQzEnd();                                                            // 10
    virtual QZERROR OnQzReset();                                                          // 11
    virtual QZERROR OnQzPause();                                                          // 12
    virtual QZERROR OnQzPlay();                                                           // 13
    virtual QZERROR OnObjectToBeDeleted(QZ_ID id);                                        // 14
    virtual QZERROR OnObjectDeleted(QZ_ID id);                                            // 15
    virtual QZERROR PreLoad();                                                            // 16
    virtual QZERROR PostLoad();                                                           // 17
    virtual QZERROR Reserved1();                                                          // 18
    virtual QZERROR Reserved2();                                                          // 19
    virtual QZERROR PreSave();                                                            // 20
    virtual QZERROR PostSave();                                                           // 21
    virtual int GetCallbackPriority(std::uint32_t callbackBit);                           // 22
    virtual std::uint32_t GetCallbackMask();                                              // 23

    QzGUID GetGuid() const { return guid_; }

protected:
    QzGUID guid_;
};

QZERROR QzRegisterNewManager(QzBaseManager* manager);
QZERROR QzUnRegisterManager(QzBaseManager* manager);
QZERROR QzUnRegisterManager(QzGUID guid);
int QzGetManagerCount();
QzBaseManager* QzGetManager(int index);
QzBaseManager* QzGetManagerByGuid(QzGUID guid);
// Frees the manager list and every callback list (library unload).
void ClearManagerRegistry();
// The managers of callback list `bit` (0 to 31) in calling order.
int QzGetCallbackListCount(int bit);
QzBaseManager* QzGetCallbackListManager(int bit, int index);

void QzExecuteManagersOnObjectToBeDeleted(QZ_ID id);
void QzExecuteManagersOnObjectDeleted(QZ_ID id);
void QzExecuteManagersPreProcess();
void QzExecuteManagersPostProcess();
void QzExecuteManagersPreClearAll();
void QzExecuteManagersPostClearAll();
void QzExecuteManagersOnQzInit();
void QzExecuteManagersOnQzEnd();
void QzExecuteManagersOnQzPlay();
void QzExecuteManagersOnQzPause();
void QzExecuteManagersPreLoad();
void QzExecuteManagersPreSave();
void QzExecuteManagersPreLaunchScene();
void QzExecuteManagersPostLaunchScene();
void QzExecuteManagersOnQzReset();
void QzExecuteManagersPostLoad();
void QzExecuteManagersPostSave();

QZERROR QzRegisterManagerDll(const char* path);
QZERROR QzParseManagerDll(const char* folder);

// The engine's global services, one instance each. The parameter manager
// and the render manager are defined by their own subsystems (they are not
// QzBaseManagers); the others are the built-in managers registered when the
// library loads.
QzAttributeManager* QzGetAttributeManager();
QzBehaviorManager* QzGetBehaviorManager();
QzCollisionManager* QzGetCollisionManager();
QzFloorManager* QzGetFloorManager();
QzGridManager* QzGetGridManager();
QzInputManager* QzGetInputManager();
QzMessageManager* QzGetMessageManager();
QzParameterManager* QzGetParameterManager();
QzRenderManager* QzGetRenderManager();
QzSoundManager* QzGetSoundManager();
QzTimeManager* QzGetTimeManager();
