// The single global engine: start-up and shut-down, the frame, run state,
// host window messages, settings and global services.
//
// Threads. The engine is one process-wide state (objects, managers, the
// current level, settings and statistics) with no lock of its own around
// most calls: a program calls it from one thread at a time. The usual
// arrangement is one thread that starts and ends the engine, loads, and
// runs the frames (QzProcess, then the render contexts' Render); another
// thread (a window's, a download's) that needs the engine meanwhile holds
// the engine lock for the whole of what it does.
//
// The engine lock (QzEnterEngineLock / QzLeaveEngineLock) exists between
// QzInit and QzEnd; it is recursive, so a thread may take it again while
// holding it. The engine takes it itself around the behavior frame (the
// behavior manager's Execute: every script, building block and callback
// it runs) and around drawing a render context's scene with its sprites
// and post-draw callbacks. It guards nothing else: a thread that loads,
// picks, sends messages or changes objects while the frame may run on
// another thread takes it around those calls (as the players do).
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

struct WyImageDesc;

// Start options of QzInit.
enum : std::uint32_t {
    QZSTART_NOSOUND = 0x1,
    QZSTART_NODIRECTINPUT = 0x2,
};

// Window messages the engine sends to its host.
enum : unsigned int {
    QZWM_LAUNCHSCENE = 1236,
    QZWM_SCENEOBJECTADDED = 1237,
    QZWM_SCENEOBJECTREMOVED = 1238,
    QZWM_SAVEPROGRESS = 1242,
    QZWM_MESSAGEPOSTED = 1243,
    QZWM_SAVESTART = 1244,
    QZWM_SAVEEND = 1245,
    QZWM_SCRIPTCOPYSTART = 1246,
    QZWM_SCRIPTCOPIED = 1247,
    QZWM_CONSOLEOUTPUT = 1325,
};

// The engine's own version, written in file headers.
constexpr std::uint32_t QZ_ENGINE_VERSION = 0x24091999;

// Host product edition, stored and written into file headers only.
using QZ_ZELK_VERSION = std::uint32_t;
// File write mode bits (0x1 and 0x8 pack the data block).
using QZ_FILE_WRITEMODE = std::uint32_t;
// Image compression mode of saved bitmaps; its values belong to the
// bitmap writers.
using QZIMAGE_COMPRESSION = std::int32_t;

// Frame statistics: 29 fields of 32 bits; times in seconds.
struct QzStats {
    float TotalFrameTime;
    float OtherTime;
    float RenderTime;
    float ParameterOperationsTime;
    float MessageTime;
    float BehaviorTime;
    float BehaviorGraphTime;
    float CollisionTime;
    float AnimationTime;
    float IKTime;
    float FloorTime;
    float SoundTime;
    float BuildingBlockTime;
    std::int32_t EntityCount;
    std::int32_t TextureCount;
    std::int32_t SpriteCount;
    std::int32_t BehaviorCount;
    std::int32_t FaceCount;
    std::int32_t VertexCount;
    std::int32_t Reserved;
    std::int32_t BeObjectsExecuted;
    std::int32_t BehaviorsExecuted;
    std::int32_t BuildingBlockCalls;
    std::int32_t LinksTested;
    std::int32_t DelayedLinksQueued;
    float UserProfile0;
    float UserProfile1;
    float UserProfile2;
    float UserProfile3;
};
static_assert(sizeof(QzStats) == 29 * 4, "QzStats is 29 words");

// ---- lifecycle ----
QZERROR QzInitialize();
void QzShutdown();
// The engine library's own module (the resource module of its dialogs),
// stored when the library loads.
void* QzGetEngineModule();
QZERROR QzInit(void* mainWindow, int renderEngine, std::uint32_t startOptions);
QZERROR QzEnd();
QZERROR QzClearAll();
QZERROR QzPlay();
QZERROR QzPause();
QZERROR QzReset();
int QzIsPlaying();
int QzIsReseted();
int QzIsInitialized();
QZERROR QzProcess();
QZERROR QzProcessDebugStart(float deltaTime);
int QzProcessDebugStep();
QZERROR QzProcessDebugEnd();
QzDebugContext* QzGetDebugContext();
void QzSetInterfaceMode(int mode);
int QzGetInterfaceMode();
void* QzGetMainWindow();
std::uint32_t QzGetStartOptions();
QzLevel* QzGetCurrentLevel();
void QzSetCurrentLevel(QzLevel* level);
QzScene* QzGetCurrentScene();
// Grows at every edit that may change where a 3D entity is drawn or whether
// it is: its local or world matrix, parent, children, current mesh, render
// flags or visibility, the scenes it belongs to, and any object made or
// unmade. A view that kept what it worked out from its entities may use it
// again while the count stays the same.
std::uint64_t QzGetEntityEditCount();

// Sends a host message to the main window, only in interface mode 1;
// answers the window's result (0 when nothing was sent).
std::intptr_t QzSendHostMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam);

// The engine lock (see the top of this file), held around behavior
// execution and scene drawing; it exists between QzInit and QzEnd (enter
// and leave do nothing outside).
void QzEnterEngineLock();
void QzLeaveEngineLock();

// Counter values of the engine clock.
std::int64_t QzGetCounterFrequency();
float QzGetCounterFactor();
std::int64_t QzGetStartCounter();
std::int64_t QzReadCounter();
// Milliseconds since the engine library started, as a 32-bit float.
float QzGetTime();

// ---- settings ----
void QzSetZelkVersion(QZ_ZELK_VERSION edition, std::uint32_t version);
QZ_ZELK_VERSION QzGetZelkEdition();
std::uint32_t QzGetZelkVersion();
std::uint32_t QzGetVersion();
QZERROR QzSetConsoleWnd(void* window);
void* QzGetConsoleWnd();
QZERROR QzOutputToConsole(const char* text, int beep);
char* QzGetStartPath();
char* QzGetPluginsPath();
// Sets the plug-ins path (the folder of the last plug-in scan).
void QzSetPluginsPath(const char* folder);

void QzAddImageSearchPath(const char* folder);
void QzAddSoundSearchPath(const char* folder);
void QzAddComponentSearchPath(const char* folder);
void QzAddSearchPath(const char* folder);
void QzRemoveImageSearchPath(const char* folder);
void QzRemoveSoundSearchPath(const char* folder);
void QzRemoveComponentSearchPath(const char* folder);
char* QzGetImageSearchPath();
char* QzGetSoundSearchPath();
char* QzGetComponentSearchPath();
char* QzFindTextureFile(char* path);
char* QzFindSoundFile(char* path);
char* QzFindComponentFile(char* path);
// A host that plays what others wrote (the web players) decides where the
// names a composition gives its textures, movies, sounds and compositions
// may lead. Given a name, the resolver writes the local file to open into
// `out` (`outSize` bytes with the zero) and answers 1, or answers 0 to
// refuse it: the three look-ups above then answer "", which opens nothing.
// Null (the default) leaves names to the search paths.
using QzNameResolver = int (*)(void* context, const char* name, char* out, int outSize);
void QzSetNameResolver(QzNameResolver resolver, void* context);
char* ExtractFileName(const char* path);
char* QzGetLastFileLoaded();
void QzSetLastFileLoaded(const char* path);

void QzSetFileWriteMode(QZ_FILE_WRITEMODE mode);
QZ_FILE_WRITEMODE QzGetFileWriteMode();
void QzSetImageCompressionMode(QZIMAGE_COMPRESSION mode);
QZIMAGE_COMPRESSION QzGetImageCompressionMode();
void QzSetJpegQuality(int quality);
int QzGetJpegQuality();
void QzSetDesiredTexturesVideoFormat(WyImageDesc* desc);
void QzGetDesiredTexturesVideoFormat(WyImageDesc* desc);
void QzSetSystemMemoryTexturesBitPerPixel(int bitsPerPixel);
void QzSetBehaviorMaxIteration(int count);
int QzGetBehaviorMaxIteration();
void QzEnableProfiling(int enable);
int QzIsProfilingEnable();

// The current frame's and the last frame's statistics records.
QzStats* QzGetCurrentStats();
QzStats* QzGetLastStats();
void QzGetProfileStats(QzStats* stats);
void ComputeFacesAndVerticesCount();
int QzGetTick();
QzGUID QzGetSecureGuid();
Qz3dEntity* QzGetPlayerViewpoint();
char* QzStrdup(const char* text);

// Folder iterator behind every DLL scan: a folder's matches come before
// those of its sub-folders, depth first. Paths that do not fit the
// 260-character result are refused (skipped), never truncated.
class QzFileFinder {
public:
    QzFileFinder(const char* folder, const char* pattern, int recursive);
    ~QzFileFinder();
    QzFileFinder(const QzFileFinder&) = delete;
    QzFileFinder& operator=(const QzFileFinder&) = delete;
    char* Next();

    static constexpr int kPathSize = 260;

private:
    struct Listing;
    char* folder_ = nullptr;
    char* pattern_ = nullptr;
    int recursive_ = 0;
    char result_[kPathSize] = {};
    Listing* files_ = nullptr;    // the folder's own matches
    Listing* folders_ = nullptr;  // its sub-folders
    int stage_ = 0;               // 0 files, 1 sub-folders, 2 done
    QzFileFinder* sub_ = nullptr;
};
