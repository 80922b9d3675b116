// The player core that both web players embed: engine start on the
// player's window, the loading of a composition and the set-up of its
// level, the paced render thread, play, pause and reset, full screen,
// picking into engine messages, the "Progress" attribute, the failure
// bitmaps and the engine's stop.
//
// Threads: every operation runs on the UI thread except RenderThreadProc
// and what it calls. Engine calls from the UI thread that reach a running
// composition (picking, script methods, progress) hold the engine lock, as
// does each frame of the render thread, so the two never meet inside the
// engine. The UI thread never holds the engine lock while it waits for the
// render thread.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "player/FrameTimer.h"
#include "sys/sync.h"
#include "win/windows.h"

class IBinding;
class QzObjectArray;
class QzRenderContext;

// Failure states: the bitmap a player without a render context shows.
enum : std::int32_t {
    PLAYER_CANNOT_RUN = 1,  // "cannotrun.bmp": another player owns the engine
    PLAYER_UNABLE = 2,      // "unable.bmp": the composition could not be fetched or loaded
    PLAYER_3D_FAILED = 3,   // "3dfailed.bmp": the engine or its render context could not start
};

// What differs between the two players.
struct PlayerSettings {
    DWORD framePeriod;           // milliseconds a frame is padded to
    const char* behaviorFolder;  // under the player folder
    bool initOncePerProcess;     // QzInit once per process, before the ownership test
    bool pauseBeforeLoad;        // QzPause (else QzReset) before QzClearAll
    bool playAfterLoad;          // QzReset and QzPlay after a successful load
    bool failedLoadStopsEngine;  // a failed load sets PLAYER_UNABLE and stops the engine
    bool fogOff;                 // the level set-up switches fog off
    int contextFlag;             // AddRenderContext: 1 front, 0 rear
    int launchSecondFlag;        // the second flag of the scene launch
    bool stopResets;             // the engine stop calls QzReset before QzClearAll
    bool presentAfterResize;     // Resize without a render thread presents
    bool repaintDesktop;         // StopFullScreen repaints every window
    COLORREF frameColor;         // the failure bitmap's frame
    bool missingBitmapBlack;     // a missing bitmap: black (else white and framed)
    bool debugOutput;            // texts to the debugger output around loads and the loop
    const char* name;            // the player's name before its console texts

    static PlayerSettings Control();
    static PlayerSettings Plugin();
};

class CPlayerCore {
public:
    explicit CPlayerCore(const PlayerSettings& settings, player::Clock& clock = player::SystemClock());
    virtual ~CPlayerCore();
    CPlayerCore(const CPlayerCore&) = delete;
    CPlayerCore& operator=(const CPlayerCore&) = delete;

    // The folder that holds the player's files, ending in a separator;
    // one per process (per player module). Cut to 260 characters.
    static void SetPlayerFolder(const std::string& folder);
    static std::string PlayerFolder();
    // The plug-in's engine-started flag (once per process).
    static bool EngineStarted();

    // The full start of the player (the control's or the plug-in's order,
    // by the settings), ending with a render context or with the state of
    // its failure. True when a render context exists.
    bool Start();
    // Whether the last start stopped before it reached the engine's start
    // (the control) or the render context (the plug-in): failed before,
    // no render manager, or another player owns the engine.
    bool StoppedEarly() const { return m_stoppedEarly; }
    // Steps of the start: QzInit on the top-level window above the player
    // window with the chosen render engine, the extensions, the context.
    void StartEngine();
    // The first render engine whose file title holds "d3d", else 0.
    static int ChooseRenderEngine();
    void CreateRenderContext();

    // 1 on success, 0 on failure (see the settings for what follows).
    int LoadComposition(const char* path);
    void SetupLevel(QzObjectArray* objects);
    // The rule for the names a composition gives its textures, movies and
    // sounds, set before it is loaded: `page` is the page it plays for,
    // `base` the address it came from, which its relative names stand
    // against. Each name is resolved and checked by the page's origin rule
    // before the engine opens anything; a network address allowed is
    // downloaded, one refused never is. With no page the engine looks the
    // names up as it does for any program.
    void SetNameRule(const std::string& page, const std::string& base);

    void StartRenderThread();
    // Raises the stop request and waits for the thread to end. A thread
    // that has not seen the request after kStopGraceMs is waiting in a
    // download of a name its composition gives (a load in progress): the
    // stop aborts that download and every one the thread starts until it
    // ends, so that a file that never comes cannot hold the stop.
    void StopRenderThread();
    static constexpr DWORD kStopGraceMs = 2000;
    void Play();
    void Pause();
    void Reset();
    int GoFullScreen();
    int StopFullScreen();
    int IsFullScreen();
    void Resize(int width, int height);
    void PickAndSend(int x, int y, const char* message);
    void SetProgress(float fraction);
    void PaintFailure(HDC dc);
    void StopEngine(bool stopThread);
    void Step();

    HWND GetWindow() const { return m_window; }
    void SetWindow(HWND window) { m_window = window; }
    QzRenderContext* GetRenderContext() const { return m_context; }
    std::int32_t GetState() const { return m_state; }
    void SetState(std::int32_t state) { m_state = state; }
    bool IsCompositionLoaded() const { return m_loaded != 0; }
    void SetCompositionLoaded(bool loaded) { m_loaded = loaded ? 1 : 0; }
    bool HasRenderThread() const { return m_thread != nullptr; }
    const PlayerSettings& Settings() const { return m_settings; }
    // The file of the current state's bitmap ("cannotrun.bmp"...).
    std::string FailureBitmap() const;

protected:
    // Runs on the render thread after each paced frame; false ends the
    // thread (the self-ending path: the thread stays recorded until the
    // next StopRenderThread).
    virtual bool FrameDuty() { return true; }

private:
    static DWORD RenderThreadProc(LPVOID core);
    void RenderLoop();
    void Debug(const char* text) const;
    static int ResolveEngineName(void* core, const char* name, char* out, int outSize);
    // The local file to open for a name the composition gives; "" when
    // the rule refuses it (said on the console) or it cannot be fetched.
    std::string ResolveName(const std::string& name);
    // The downloads of names, while they run: aborted by the stop.
    class NameDownload;
    void NameDownloadStarted(IBinding* binding);
    void NameDownloadEnded(IBinding* binding);
    // Aborts every name download running, and (`aborting`) every one that
    // starts until it is called again with false.
    void AbortNameDownloads(bool aborting);

    PlayerSettings m_settings;
    player::Clock& m_clock;
    HWND m_window = nullptr;
    QzRenderContext* m_context = nullptr;
    std::atomic<std::int32_t> m_state{PLAYER_CANNOT_RUN};
    std::atomic<std::int32_t> m_loaded{0};
    std::atomic<std::int32_t> m_stop{0};
    HANDLE m_thread = nullptr;
    HANDLE m_exitEvent = nullptr;  // "RenderThreadExited", this instance's own
    CRITICAL_SECTION m_lock;
    std::mutex m_ruleLock;  // the engine resolves names on either thread
    std::string m_rulePage, m_ruleBase;
    std::set<std::string> m_ruleAnswers;  // asked again, they stand as they are
    bool m_resolving = false;             // the engine asks this core
    std::mutex m_downloadLock;
    std::vector<IBinding*> m_nameDownloads;  // a reference held on each
    bool m_abortingNames = false;
    bool m_stoppedEarly = false;
};

// Holds the engine lock for its lifetime.
class EngineLock {
public:
    EngineLock();
    ~EngineLock();
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;
};
