// The global engine state: library start-up and shut-down, QzInit/QzEnd,
// clear-all, run state, the frame and the debug frame, host messages.
#include "Qz2/QzEngine.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSynchro.h"
#include "Qz2/QzTimeManager.h"
#include "WyImage.h"
#include "WyProcessor.h"
#include "core/QzClassTableBuild.h"
#include "core/QzCurrentScene.h"
#include "core/QzEntityEdits.h"
#include "core/QzKernelPrivate.h"
#include "core/QzSceneServices.h"
#include "core/QzServiceManagers.h"
#include "core/QzSettingsPrivate.h"
#include "sys/clock.h"
#include "sys/crtrand.h"
#include "sys/module.h"
#include "sys/sync.h"
#include "win/winuser.h"

namespace {

struct EngineState {
    int initialised = 0;
    int playing = 0;
    int reset = 1;
    int interfaceMode = 0;
    void* mainWindow = nullptr;
    std::uint32_t startOptions = 0;
    QZ_ID currentLevel = 0;
    CRITICAL_SECTION lock{};
    int lockCreated = 0;
    std::int64_t frequency = 0;
    float factor = 0.0f;
    std::int64_t startCounter = 0;
};

EngineState gEngine;
void* gEngineModule = nullptr;

// Every engine class has QzObject as its first (and only) base, so a level
// or a scene is the same address as its QzObject.
QzObject* AsObject(void* p) { return static_cast<QzObject*>(p); }
QzLevel* AsLevel(QzObject* o) { return reinterpret_cast<QzLevel*>(o); }

// Runs `call` for every object of class `cid` exactly; the ids are copied
// first since the calls may change the list.
template <typename Call>
void ForEachOfClass(QZ_CLASSID cid, Call call) {
    int count = QzGetObjectsCountByClassID(cid);
    if (count <= 0) return;
    QZ_ID* ids = new QZ_ID[count];
    std::memcpy(ids, QzGetObjectsListByClassID(cid), count * sizeof(QZ_ID));
    for (int i = 0; i < count; ++i)
        if (QzObject* o = QzGetObject(ids[i])) call(o);
    delete[] ids;
}

// A started engine has played no frame yet: the figures of the frames an
// earlier run played must not read as this one's.
void ForgetFrameFigures() {
    std::memset(QzGetCurrentStats(), 0, sizeof(QzStats));
    std::memset(QzGetLastStats(), 0, sizeof(QzStats));
}

}  // namespace

// ---------------------------------------------------------------- library load and unload

QZERROR QzInitialize() {
    QzInitializeSettings();
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    gEngine.frequency = frequency.QuadPart;
    std::uint32_t low = static_cast<std::uint32_t>(frequency.QuadPart);
    gEngine.factor = low ? 1.0f / static_cast<float>(low) : 0.0f;
    QzBuildClassTable();
    QzRegisterBuiltInParameterTypes();
    QzRegisterBuiltInEnums();
    RegisterBuiltInOperations();
    GetProcessorType();
    return QZ_OK;
}

void QzShutdown() {
    QzUnbindRenderEngine();
    QzFreeEnumDeclarations();
    ClearManagerRegistry();
    QzFreeClassTable();
    QzShutdownSettings();
}

// The library's own start-up and shut-down: after the object manager (200)
// and the built-in managers (300) are constructed. Globals that the
// start-up's registrations use must be constructed before 400 too.
__attribute__((constructor(400))) static void QzLibraryAttach() {
    gEngineModule = zsys::ModuleFromAddress(reinterpret_cast<const void*>(&QzInitialize));
    QzInitialize();
}

void* QzGetEngineModule() { return gEngineModule; }
__attribute__((destructor(400))) static void QzLibraryDetach() { QzShutdown(); }

// ---------------------------------------------------------------- lifecycle

QZERROR QzInit(void* mainWindow, int renderEngine, std::uint32_t startOptions) {
    if (gEngine.initialised) return QZERR_ALREADYPRESENT;
    gEngine.initialised = 1;
    InitializeCriticalSection(&gEngine.lock);
    gEngine.lockCreated = 1;

    QZERROR bound = QzBindRenderEngine(renderEngine);
    crt_srand(static_cast<unsigned int>(std::time(nullptr)));
    if (bound != QZ_OK) {
        QzEnd();
        return QZERR_NODLLFOUND;
    }
    if (QzRenderCall(&Wy3DFunctionTable::Wy3DRegisterMainWindow, mainWindow) == 0) {
        QzEnd();
        return QZERR_RENDERENGINEERROR;
    }

    WyImageDesc format{};
    if (WyDllDesc* desc = QzGetRenderEngineDescription(QzGetSelectedRenderEngine())) {
        for (char* c = desc->FileTitle; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        if (std::strstr(desc->FileTitle, "d3d")) {
            format.BitsPerPixel = 16;
            format.RedMask = 0xF800;
            format.GreenMask = 0x07E0;
            format.BlueMask = 0x001F;
        } else {
            format.BitsPerPixel = 32;
            format.RedMask = 0x00FF0000;
            format.GreenMask = 0x0000FF00;
            format.BlueMask = 0x000000FF;
        }
    }
    QzSetDesiredTexturesVideoFormat(&format);

    gEngine.startOptions = startOptions;
    gEngine.mainWindow = mainWindow;
    if (!(startOptions & QZSTART_NODIRECTINPUT)) QzGetServiceManagers().InputInit(mainWindow);

    ForgetFrameFigures();
    gEngine.startCounter = QzReadCounter();
    QzExecuteManagersOnQzInit();
    return QZ_OK;
}

QZERROR QzEnd() {
    if (!gEngine.initialised) return QZERR_NOTINITIALIZED;
    gEngine.initialised = 0;
    if (gEngine.lockCreated) {
        DeleteCriticalSection(&gEngine.lock);
        gEngine.lockCreated = 0;
    }
    QzGetObjectManager()->DeleteAllObjects();
    QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteAllObjects, 0);
    // Nothing of an ended run's frames is left to read.
    ForgetFrameFigures();
    QzExecuteManagersOnQzEnd();
    QzFreeEnumDeclarations();
    QzRebuildBuiltInEnumDeclarations();
    QzUnloadBehaviorDlls();
    QzEmptyObjectDeclarations();
    return QZ_OK;
}

QZERROR QzClearAll() {
    QzExecuteManagersPreClearAll();
    QzGetSceneServices().RenderManagerClearAll();
    QzGetObjectManager()->ClearAll();
    gEngine.currentLevel = 0;
    qzcurrentscene::Changed();
    // Without a started engine there is no render engine to clear.
    if (gEngine.initialised) QzRenderCall(&Wy3DFunctionTable::Wy3DClearAll);
    QzForgetDeclarationPrototypes();
    QzExecuteManagersPostClearAll();
    QzReRegisterBehaviorDllTypes();
    return QZ_OK;
}

QZERROR QzPlay() {
    if (gEngine.playing) return QZ_OK;
    QzExecuteManagersOnQzPlay();
    gEngine.playing = 1;
    if (!gEngine.reset) return QZ_OK;
    QzLevel* level = QzGetCurrentLevel();
    if (level) level->ActivateAllScripts();
    gEngine.reset = 0;
    return level ? QZ_OK : QZERR_NOCURRENTLEVEL;
}

QZERROR QzPause() {
    if (gEngine.playing) {
        QzExecuteManagersOnQzPause();
        gEngine.playing = 0;
    }
    return QZ_OK;
}

QZERROR QzReset() {
    QzExecuteManagersOnQzReset();
    QzGetMessageManager()->FlushWaiting();
    gEngine.playing = 0;
    gEngine.reset = 1;
    QzLevel* level = QzGetCurrentLevel();
    if (!level) return QZERR_NOCURRENTLEVEL;
    level->CallBehaviorCallbacks(QZCB_RESET, QZCBMASK_RESET);
    ForEachOfClass(QZCID_CHARACTER, [](QzObject* o) { QzGetSceneServices().CharacterFlushSecondaryAnimations(o); });
    // Only objects of the class itself: a class derived from it keeps its
    // own state across a reset.
    ForEachOfClass(QZCID_SYNCHROOBJECT, [](QzObject* o) {
        if (o->GetClassID() == QZCID_SYNCHROOBJECT) static_cast<QzSynchroObject*>(o)->Reset();
    });
    ForEachOfClass(QZCID_CRITICALSECTION, [](QzObject* o) {
        if (o->GetClassID() == QZCID_CRITICALSECTION) static_cast<QzCriticalSectionObject*>(o)->Reset();
    });
    ForEachOfClass(QZCID_STATEOBJECT, [](QzObject* o) {
        if (o->GetClassID() == QZCID_STATEOBJECT) static_cast<QzStateObject*>(o)->LeaveState();
    });
    level->SetNextActiveScene(nullptr, 1, 1);
    if (QzScene* scene = QzGetCurrentScene()) scene->ResetObjects();
    return QZ_OK;
}

int QzIsPlaying() { return gEngine.playing; }
int QzIsReseted() { return gEngine.reset; }
int QzIsInitialized() { return gEngine.initialised; }

QZERROR QzProcess() {
    if (!gEngine.playing) return QZ_OK;
    QzExecuteManagersPreProcess();
    if (QzLevel* level = QzGetCurrentLevel()) level->PreProcess();
    QzGetBehaviorManager()->Execute(static_cast<int>(QzGetTimeManager()->GetLastDeltaTime()));
    QzExecuteManagersPostProcess();
    return QZ_OK;
}

QZERROR QzProcessDebugStart(float deltaTime) {
    QzExecuteManagersPreProcess();
    if (QzLevel* level = QzGetCurrentLevel()) level->PreProcess();
    QzGetBehaviorManager()->StartDebugFrame(static_cast<int>(deltaTime));
    return QZ_OK;
}

int QzProcessDebugStep() {
    if (!gEngine.playing) return 0;
    return QzGetDebugContext()->Step();
}

QZERROR QzProcessDebugEnd() {
    QzGetMessageManager()->Process();
    QzGetDebugContext()->End();
    QzExecuteManagersPostProcess();
    return QZ_OK;
}

void QzSetInterfaceMode(int mode) { gEngine.interfaceMode = mode; }
int QzGetInterfaceMode() { return gEngine.interfaceMode; }
void* QzGetMainWindow() { return gEngine.mainWindow; }
std::uint32_t QzGetStartOptions() { return gEngine.startOptions; }

QzLevel* QzGetCurrentLevel() {
    QzObject* o = QzGetObject(gEngine.currentLevel);
    // An id given back and issued again may name another kind of object.
    if (!o || !QzIsChildClassOf(o->GetClassID(), QZCID_LEVEL)) return nullptr;
    return AsLevel(o);
}

void QzSetCurrentLevel(QzLevel* level) {
    gEngine.currentLevel = level ? AsObject(level)->GetID() : 0;
    qzcurrentscene::Changed();
}

namespace qzentityedits {
std::uint64_t gEdits = 0;
}  // namespace qzentityedits

// Both counts only grow, so their sum changes whenever either does.
std::uint64_t QzGetEntityEditCount() { return qzentityedits::gEdits + qzcurrentscene::gChanges; }

namespace qzcurrentscene {
std::uint64_t gChanges = 0;
Cache gCache;

QzScene* Refresh() {
    QzLevel* level = QzGetCurrentLevel();
    gCache.scene = level ? level->GetCurrentScene() : nullptr;
    gCache.changes = gChanges;
    return gCache.scene;
}
}  // namespace qzcurrentscene

QzScene* QzGetCurrentScene() { return qzcurrentscene::Get(); }

std::intptr_t QzSendHostMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (gEngine.interfaceMode != 1 || !gEngine.mainWindow) return 0;
    return SendMessage(static_cast<HWND>(gEngine.mainWindow), message, wParam, lParam);
}

QZERROR QzOutputToConsole(const char* text, int beep) {
    void* console = QzGetConsoleWnd();
    if (!console) return QZERR_INVALIDCONSOLEWINDOW;
    SendMessage(static_cast<HWND>(console), QZWM_CONSOLEOUTPUT, static_cast<WPARAM>(beep),
                reinterpret_cast<LPARAM>(text));
    return QZ_OK;
}

void QzEnterEngineLock() {
    if (gEngine.lockCreated) EnterCriticalSection(&gEngine.lock);
}

void QzLeaveEngineLock() {
    if (gEngine.lockCreated) LeaveCriticalSection(&gEngine.lock);
}

// ---------------------------------------------------------------- clock

std::int64_t QzGetCounterFrequency() { return gEngine.frequency; }
float QzGetCounterFactor() { return gEngine.factor; }
std::int64_t QzGetStartCounter() { return gEngine.startCounter; }

std::int64_t QzReadCounter() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

float QzGetTime() {
    // Measured from the first reading in this process rather than from the
    // machine's start: a float of milliseconds keeps sub-millisecond steps
    // for hours this way, where uptime-based values lose them.
    static const std::int64_t origin = QzReadCounter();
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0) return 0.0f;
    long double ms =
        static_cast<long double>(QzReadCounter() - origin) * 1000.0L / static_cast<long double>(frequency.QuadPart);
    return static_cast<float>(ms);
}
