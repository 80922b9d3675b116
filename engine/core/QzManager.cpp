// The manager registry, its callback lists and dispatchers, the built-in
// managers and manager DLLs.
#include "Qz2/QzManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFloorManager.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzTimeManager.h"
#include "sys/guard.h"
#include "sys/module.h"

// ---------------------------------------------------------------- base

QzStateChunk* QzBaseManager::SaveData(QzObjectDescriptor*, int) { return nullptr; }
// These defaults do nothing and report success, so a manager overrides just the callbacks it
// needs. Overriding alone does not get a callback dispatched: RunPass reaches a manager through
// the lists built from GetCallbackMask.
QZERROR QzBaseManager::LoadData(QzStateChunk*, QzObjectDescriptor*, int) { return QZ_OK; }
QZERROR QzBaseManager::PreClearAll() { return QZ_OK; }
QZERROR QzBaseManager::PostClearAll() { return QZ_OK; }
QZERROR QzBaseManager::PreProcess() { return QZ_OK; }
QZERROR QzBaseManager::PostProcess() { return QZ_OK; }
QZERROR QzBaseManager::PreLaunchScene() { return QZ_OK; }
QZERROR QzBaseManager::PostLaunchScene() { return QZ_OK; }
QZERROR QzBaseManager::OnQzInit() { return QZ_OK; }
QZERROR QzBaseManager::OnQzEnd() { return QZ_OK; }
QZERROR QzBaseManager::OnQzReset() { return QZ_OK; }
QZERROR QzBaseManager::OnQzPause() { return QZ_OK; }
QZERROR QzBaseManager::OnQzPlay() { return QZ_OK; }
QZERROR QzBaseManager::OnObjectToBeDeleted(QZ_ID) { return QZ_OK; }
QZERROR QzBaseManager::OnObjectDeleted(QZ_ID) { return QZ_OK; }
QZERROR QzBaseManager::PreLoad() { return QZ_OK; }
QZERROR QzBaseManager::PostLoad() { return QZ_OK; }
QZERROR QzBaseManager::Reserved1() { return QZ_OK; }
QZERROR QzBaseManager::Reserved2() { return QZ_OK; }
QZERROR QzBaseManager::PreSave() { return QZ_OK; }
QZERROR QzBaseManager::PostSave() { return QZ_OK; }
int QzBaseManager::GetCallbackPriority(std::uint32_t) { return 0; }
// With no bits set a manager stays registered and can be found by index or GUID, but enters no
// callback list.
std::uint32_t QzBaseManager::GetCallbackMask() { return 0; }

// ---------------------------------------------------------------- registry

namespace {

// One list for each bit of the 32-bit callback mask. The dispatchers below use bits 0 to 16.
constexpr int kLists = 32;

using ManagerList = std::vector<QzBaseManager*>;

// The registered managers and, per callback bit, those that asked for it in
// priority order. Made on first use and never destroyed, so that managers
// of any translation unit may register from their static construction and
// unregister from their static destruction.
struct Registry {
    // In registration order. The pointers are borrowed: nothing here deletes a manager.
    ManagerList managers;
    ManagerList lists[kLists];
};

Registry& Managers() {
    static Registry* registry = new Registry;
    return *registry;
}

// Swapping with an empty temporary gives the storage back, where clear() may keep the capacity.
// The registry itself is never destroyed, so no destructor would release it later.
void FreeList(ManagerList& list) { ManagerList().swap(list); }

// Keeps the list in descending priority and puts a newcomer behind its equals. With priorities 10,
// 5, 5 in the list, a new 7 goes to index 1 and a new 5 to the end. The manager is asked with the
// single-bit mask value, not the bit's index.
void InsertByPriority(ManagerList& list, QzBaseManager* manager, std::uint32_t bit) {
    auto at = list.begin();
    while (at != list.end() && !((*at)->GetCallbackPriority(bit) < manager->GetCallbackPriority(bit))) ++at;
    // When memory runs out the manager is left out of this list but stays registered, and the next
    // rebuild tries again.
    try {
        list.insert(at, manager);
    } catch (const std::bad_alloc&) {}
}

// Masks and priorities are read during this rebuild and not at dispatch, so a manager that changes
// either is sorted anew when some manager next registers or unregisters. Walking the managers in
// registration order is what makes equal priorities run in that order. A mask of 0x5 puts a
// manager into lists 0 and 2.
void RebuildCallbackLists() {
    Registry& r = Managers();
    for (ManagerList& list : r.lists) list.clear();
    for (QzBaseManager* manager : r.managers) {
        std::uint32_t mask = manager->GetCallbackMask();
        for (int b = 0; b < kLists; ++b)
            if (mask & (1u << b)) InsertByPriority(r.lists[b], manager, 1u << b);
    }
}

int IndexOf(QzBaseManager* manager) {
    const ManagerList& managers = Managers().managers;
    for (std::size_t i = 0; i < managers.size(); ++i)
        if (managers[i] == manager) return static_cast<int>(i);
    return -1;
}

// One callback pass: an exception of any kind (a C++ exception or a
// hardware fault) ends the pass with the pass's console line.
template <typename Call>
void RunPass(int bit, const char* line, Call call) {
    // A callback may register or unregister a manager, which rebuilds this very list. That is why
    // the loop uses an index and reads the size on each turn, where iterators would be
    // invalidated.
    ManagerList& list = Managers().lists[bit];
    for (std::size_t i = 0; i < list.size(); ++i) {
        QzBaseManager* manager = list[i];
        bool failed = false;
        try {
            // A non-zero result from Guarded counts as a failure, just like a C++ exception caught
            // below. The QZERROR a callback returns is dropped by the dispatchers' lambdas, so an
            // error code does not end the pass.
            if (zsys::Guarded([&] { call(manager); }) != 0) failed = true;
        } catch (...) {
            failed = true;
        }
        // The managers further down the list are not called in this pass. Nothing is remembered
        // about the failure, so the next pass starts again from the top.
        if (failed) {
            QzOutputToConsole(line, 1);
            return;
        }
    }
}

}  // namespace

// Null and already registered managers are refused before anything changes. The caller keeps
// ownership and must keep the manager alive while it is registered.
QZERROR QzRegisterNewManager(QzBaseManager* manager) {
    if (!manager) return QZERR_INVALIDPARAMETER;
    if (IndexOf(manager) >= 0) return QZERR_MANAGERREGISTEREDTWICE;
    try {
        Managers().managers.push_back(manager);
    } catch (const std::bad_alloc&) {
        return QZERR_OUTOFMEMORY;
    }
    RebuildCallbackLists();
    // With the engine already initialized, the manager gets its OnQzInit here directly, whether or
    // not its mask asks for bit 6. The result does not affect the registration.
    if (QzIsInitialized()) manager->OnQzInit();
    return QZ_OK;
}

// Null and unknown managers both end up with index -1 and are refused. The manager is only
// forgotten, not deleted.
QZERROR QzUnRegisterManager(QzBaseManager* manager) {
    int index = manager ? IndexOf(manager) : -1;
    if (index < 0) return QZERR_INVALIDPARAMETER;
    Registry& r = Managers();
    r.managers.erase(r.managers.begin() + index);
    // When the last manager leaves, all storage is released; otherwise the rebuild is what takes
    // the removed pointer out of the callback lists.
    if (r.managers.empty()) {
        FreeList(r.managers);
        for (ManagerList& list : r.lists) FreeList(list);
    } else {
        RebuildCallbackLists();
    }
    return QZ_OK;
}

QZERROR QzUnRegisterManager(QzGUID guid) {
    QzBaseManager* manager = QzGetManagerByGuid(guid);
    return manager ? QzUnRegisterManager(manager) : QZERR_INVALIDPARAMETER;
}

int QzGetManagerCount() { return static_cast<int>(Managers().managers.size()); }

// The index follows registration order, so removing a manager moves the later ones down by one. An
// index out of range gives null.
QzBaseManager* QzGetManager(int index) {
    const ManagerList& managers = Managers().managers;
    return (index >= 0 && index < static_cast<int>(managers.size())) ? managers[index] : nullptr;
}

// If two managers share a GUID, the one registered first is found, which also decides which one
// QzUnRegisterManager(guid) removes.
QzBaseManager* QzGetManagerByGuid(QzGUID guid) {
    for (QzBaseManager* manager : Managers().managers)
        if (manager->GetGuid() == guid) return manager;
    return nullptr;
}

// Drops all registrations at once without calling or deleting the managers. A manager dropped this
// way can be registered again, since IndexOf no longer finds it.
void ClearManagerRegistry() {
    Registry& r = Managers();
    FreeList(r.managers);
    for (ManagerList& list : r.lists) FreeList(list);
}

// Takes the bit's index, not its mask value: the init list is 6, not 64. An index outside 0 to 31
// counts as an empty list.
int QzGetCallbackListCount(int bit) {
    return (bit >= 0 && bit < kLists) ? static_cast<int>(Managers().lists[bit].size()) : 0;
}

// Index 0 is the manager with the highest priority, the first to be called.
QzBaseManager* QzGetCallbackListManager(int bit, int index) {
    if (bit < 0 || bit >= kLists) return nullptr;
    const ManagerList& list = Managers().lists[bit];
    return (index >= 0 && index < static_cast<int>(list.size())) ? list[index] : nullptr;
}

// The number given to RunPass in each dispatcher must match the bit managers set in
// GetCallbackMask: this one is 1u << 0, and post save, the last, is 1u << 16 or 0x10000. Changing
// a number here would send a callback to managers that asked for another one.
void QzExecuteManagersOnObjectToBeDeleted(QZ_ID id) {
    RunPass(0, "Manager Error : Object to be deleted", [id](QzBaseManager* m) { m->OnObjectToBeDeleted(id); });
}
void QzExecuteManagersOnObjectDeleted(QZ_ID id) {
    RunPass(1, "Manager Error : Object deleted", [id](QzBaseManager* m) { m->OnObjectDeleted(id); });
}
void QzExecuteManagersPreProcess() {
    RunPass(2, "Manager Error : Pre Process", [](QzBaseManager* m) { m->PreProcess(); });
}
void QzExecuteManagersPostProcess() {
    RunPass(3, "Manager Error : Post Process", [](QzBaseManager* m) { m->PostProcess(); });
}
void QzExecuteManagersPreClearAll() {
    RunPass(4, "Manager Error : Pre Clear All", [](QzBaseManager* m) { m->PreClearAll(); });
}
void QzExecuteManagersPostClearAll() {
    RunPass(5, "Manager Error : Post Clear All", [](QzBaseManager* m) { m->PostClearAll(); });
}
void QzExecuteManagersOnQzInit() {
    RunPass(6, "Manager Error : QzInit", [](QzBaseManager* m) { m->OnQzInit(); });
}
void QzExecuteManagersOnQzEnd() {
    RunPass(7, "Manager Error : QzEnd", [](QzBaseManager* m) { m->OnQzEnd(); });
}
void QzExecuteManagersOnQzPlay() {
    RunPass(8, "Manager Error : On Play", [](QzBaseManager* m) { m->OnQzPlay(); });
}
void QzExecuteManagersOnQzPause() {
    RunPass(9, "Manager Error : On Pause", [](QzBaseManager* m) { m->OnQzPause(); });
}
void QzExecuteManagersPreLoad() {
    RunPass(10, "Manager Error : Pre Load", [](QzBaseManager* m) { m->PreLoad(); });
}
void QzExecuteManagersPreSave() {
    RunPass(11, "Manager Error : Pre Save", [](QzBaseManager* m) { m->PreSave(); });
}
void QzExecuteManagersPreLaunchScene() {
    RunPass(12, "Manager Error : Pre Launch Scene", [](QzBaseManager* m) { m->PreLaunchScene(); });
}
void QzExecuteManagersPostLaunchScene() {
    RunPass(13, "Manager Error : Post Launch Scene", [](QzBaseManager* m) { m->PostLaunchScene(); });
}
// Reset has bit 14 (0x4000), apart from play and pause at 8 and 9.
void QzExecuteManagersOnQzReset() {
    RunPass(14, "Manager Error : On Reset", [](QzBaseManager* m) { m->OnQzReset(); });
}
void QzExecuteManagersPostLoad() {
    RunPass(15, "Manager Error : Post Load", [](QzBaseManager* m) { m->PostLoad(); });
}
void QzExecuteManagersPostSave() {
    RunPass(16, "Manager Error : Post Save", [](QzBaseManager* m) { m->PostSave(); });
}

// ---------------------------------------------------------------- manager DLLs

QZERROR QzRegisterManagerDll(const char* path) {
    if (!path) return QZERR_INVALIDPARAMETER;
    int before = QzGetManagerCount();
    HMODULE module = LoadLibraryA(path);
    if (!module) return QZERR_INVALIDFILE;
    // Managers are expected to register themselves while the library loads, so a higher count is
    // the sign of a manager DLL. Loading a DLL that is already in the process only raises its
    // reference count and runs no start-up code, so it also lands here, and FreeLibrary gives that
    // extra reference back.
    if (QzGetManagerCount() <= before) {
        FreeLibrary(module);
        return QZERR_INVALIDFILE;
    }
    // Held loaded until the process ends: its managers live in it.
    return QZ_OK;
}

// The result of each DLL is ignored, so one that is refused does not stop the scan, and a folder
// with no manager DLL still returns QZ_OK.
QZERROR QzParseManagerDll(const char* folder) {
    if (!folder) return QZERR_INVALIDPARAMETER;
    QzFileFinder finder(folder, "*.dll", 0);
    while (char* path = finder.Next()) QzRegisterManagerDll(path);
    return QZ_OK;
}

// ---------------------------------------------------------------- built-in managers

// Constructed in this order, after the object manager and before the
// library's start-up routine: the order is the registration order, which
// decides the calling order of equal priorities.
__attribute__((init_priority(300))) static QzAttributeManager gAttributeManager;
// All nine share one init_priority, so they are constructed from top to bottom, ahead of statics
// without the attribute, and destroyed in reverse.
__attribute__((init_priority(300))) static QzTimeManager gTimeManager;
__attribute__((init_priority(300))) static QzSoundManager gSoundManager;
__attribute__((init_priority(300))) static QzMessageManager gMessageManager;
__attribute__((init_priority(300))) static QzInputManager gInputManager;
__attribute__((init_priority(300))) static QzBehaviorManager gBehaviorManager;
__attribute__((init_priority(300))) static QzCollisionManager gCollisionManager;
__attribute__((init_priority(300))) static QzFloorManager gFloorManager;
__attribute__((init_priority(300))) static QzGridManager gGridManager;

// These accessors hand out the address of a static object, so the result is never null and must
// not be deleted.
QzAttributeManager* QzGetAttributeManager() { return &gAttributeManager; }
QzTimeManager* QzGetTimeManager() { return &gTimeManager; }
QzSoundManager* QzGetSoundManager() { return &gSoundManager; }
QzMessageManager* QzGetMessageManager() { return &gMessageManager; }
QzInputManager* QzGetInputManager() { return &gInputManager; }
QzBehaviorManager* QzGetBehaviorManager() { return &gBehaviorManager; }
QzCollisionManager* QzGetCollisionManager() { return &gCollisionManager; }
QzFloorManager* QzGetFloorManager() { return &gFloorManager; }
QzGridManager* QzGetGridManager() { return &gGridManager; }
