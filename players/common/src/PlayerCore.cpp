// The player core: engine start, loading and level set-up, the paced
// render thread, full screen, picking, progress, failure bitmaps and the
// engine's stop.
#include "player/PlayerCore.h"

#include <cstring>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "sys/clock.h"
#include "sys/debugout.h"

namespace player {

namespace {
class MachineClock final : public Clock {
public:
    DWORD Now() override { return timeGetTime(); }
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};
}  // namespace

Clock& SystemClock() {
    static MachineClock clock;
    return clock;
}

}  // namespace player

namespace {

// Held once per process (per player module).
std::string gPlayerFolder;
bool gEngineStarted = false;

std::string Lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

HWND TopLevel(HWND window) {
    HWND top = window;
    for (HWND up = window ? GetParent(window) : nullptr; up; up = GetParent(up)) top = up;
    return top;
}

}  // namespace

PlayerSettings PlayerSettings::Control() {
    PlayerSettings s{};
    s.framePeriod = 33;
    s.behaviorFolder = "behs";
    s.initOncePerProcess = false;
    s.pauseBeforeLoad = false;
    s.playAfterLoad = false;
    s.failedLoadStopsEngine = false;
    s.fogOff = true;
    s.contextFlag = 1;
    s.launchSecondFlag = 1;
    s.stopResets = true;
    s.presentAfterResize = true;
    s.repaintDesktop = false;
    s.frameColor = RGB(150, 150, 150);
    s.missingBitmapBlack = true;
    s.debugOutput = false;
    s.name = "ZelkAX";
    return s;
}

PlayerSettings PlayerSettings::Plugin() {
    PlayerSettings s{};
    s.framePeriod = 16;
    s.behaviorFolder = "Behs";
    s.initOncePerProcess = true;
    s.pauseBeforeLoad = true;
    s.playAfterLoad = true;
    s.failedLoadStopsEngine = true;
    s.fogOff = false;
    s.contextFlag = 0;
    s.launchSecondFlag = 0;
    s.stopResets = false;
    s.presentAfterResize = false;
    s.repaintDesktop = true;
    s.frameColor = RGB(125, 125, 125);
    s.missingBitmapBlack = false;
    s.debugOutput = true;
    s.name = "NPQL";
    return s;
}

EngineLock::EngineLock() { QzEnterEngineLock(); }
EngineLock::~EngineLock() { QzLeaveEngineLock(); }

CPlayerCore::CPlayerCore(const PlayerSettings& settings, player::Clock& clock) : m_settings(settings), m_clock(clock) {
    // Each instance has an event of its own: two players never wait on or
    // set the same one, so the event carries no shared name.
    m_exitEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    InitializeCriticalSection(&m_lock);
}

CPlayerCore::~CPlayerCore() {
    StopRenderThread();
    SetNameRule({}, {});
    if (m_exitEvent) CloseHandle(m_exitEvent);
    DeleteCriticalSection(&m_lock);
}

void CPlayerCore::SetPlayerFolder(const std::string& folder) { gPlayerFolder = folder.substr(0, 260); }
std::string CPlayerCore::PlayerFolder() { return gPlayerFolder; }
bool CPlayerCore::EngineStarted() { return gEngineStarted; }

void CPlayerCore::Debug(const char* text) const {
    if (m_settings.debugOutput) OutputDebugStringA(text);
}

// ---------------------------------------------------------------- start

int CPlayerCore::ChooseRenderEngine() {
    for (int i = 0; i < QzGetRenderEngineCount(); ++i) {
        const WyDllDesc* d = QzGetRenderEngineDescription(i);
        if (d && Lower(d->FileTitle).find("d3d") != std::string::npos) return i;
    }
    return 0;
}

bool CPlayerCore::Start() {
    m_stoppedEarly = true;
    if (m_settings.initOncePerProcess && !gEngineStarted) StartEngine();
    // Failed before (for the plug-in: its QzInit just now), no engine, or
    // another player owns it: the start stops here.
    QzRenderManager* manager = m_state == PLAYER_3D_FAILED ? nullptr : QzGetRenderManager();
    if (!manager) return false;
    if (manager->GetRenderContextCount() > 0) {
        m_state = PLAYER_CANNOT_RUN;
        return false;
    }
    m_stoppedEarly = false;
    if (m_settings.initOncePerProcess)
        CreateRenderContext();
    else
        StartEngine();
    return m_context != nullptr;
}

void CPlayerCore::StartEngine() {
    // Without a known folder every extension would be looked for in the
    // working directory, and any library found there loaded: refuse.
    if (gPlayerFolder.empty()) {
        m_state = PLAYER_3D_FAILED;
        return;
    }
    if (QzInit(TopLevel(m_window), ChooseRenderEngine(), 0) != QZ_OK) {
        m_state = PLAYER_3D_FAILED;
        return;
    }
    if (m_settings.initOncePerProcess) gEngineStarted = true;
    QzParsePluginDll((gPlayerFolder + "Plugins").c_str());
    QzParseDll((gPlayerFolder + m_settings.behaviorFolder).c_str());
    // The plug-in tests the ownership of the engine before its context.
    if (!m_settings.initOncePerProcess) CreateRenderContext();
}

void CPlayerCore::CreateRenderContext() {
    RECT r{0, 0, 0, 0};
    if (m_window) GetClientRect(m_window, &r);
    QzRenderManager* manager = QzGetRenderManager();
    m_context = manager
                    ? manager->CreateRenderContext(QZRECT{r.left, r.top, r.right, r.bottom}, m_window, "Render Context")
                    : nullptr;
    if (m_context) {
        m_context->Clear(1, 1);
        m_context->BackToFront(0, 0, 0);
        return;
    }
    m_state = PLAYER_3D_FAILED;
    QzClearAll();
    QzEnd();
    gEngineStarted = false;
}

// ---------------------------------------------------------------- loading

void CPlayerCore::SetupLevel(QzObjectArray* objects) {
    if (m_context) {
        if (QzMaterial* background = m_context->GetBackgroundMaterial()) background->SetDiffuse(0ul);
        if (m_settings.fogOff) m_context->SetFogMode(WYFOG_NONE);
    }
    QzLevel* level = nullptr;
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        if (o && o->GetClassID() == QZCID_LEVEL) {
            level = static_cast<QzLevel*>(o);
            QzSetCurrentLevel(level);
        }
    }
    if (!level) {
        level = CreateQzLevel("The Level");
        if (!level) return;
        level->CreateLevelScene();
        QzSetCurrentLevel(level);
    }
    if (m_context) level->AddRenderContext(m_context, m_settings.contextFlag);
    // The objects join the level together: a group reached through others
    // is opened once, not once for every group above it.
    std::vector<QzObject*> members;
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        if (o && o->GetClassID() != QZCID_LEVEL) members.push_back(o);
    }
    level->AddObjects(members.data(), static_cast<int>(members.size()));
    for (QzObject* o : members)
        if (QzIsChildClassOf(o, QZCID_CURVE)) static_cast<Qz3dEntity*>(o)->Show(0);
    QzReset();
    level->LaunchScene(nullptr, 1, m_settings.launchSecondFlag);
}

int CPlayerCore::LoadComposition(const char* path) {
    QzObjectArray* objects = nullptr;
    QZERROR result = QZ_OK;
    {
        // The render thread may load the downloaded composition while the
        // UI thread picks or scripts: both hold the engine lock.
        EngineLock lock;
        if (m_settings.pauseBeforeLoad)
            QzPause();
        else
            QzReset();
        QzClearAll();
        objects = CreateQzObjectArray();
        Debug("QzLoading Start, File : ");
        Debug(path ? path : "");
        Debug("\n");
        result = path && objects ? QzLoad(const_cast<char*>(path), nullptr, objects, 0) : QZERR_INVALIDPARAMETER;
        Debug("QzLoading End\n");
        if (result == QZ_OK) {
            Debug("Loading Content\n");
            SetupLevel(objects);
            Debug("End Loading Content\n");
        }
        if (objects) DeleteQzObjectArray(objects);
    }
    if (result != QZ_OK) {
        if (m_settings.failedLoadStopsEngine) {
            m_state = PLAYER_UNABLE;
            StopEngine(true);
        }
        return 0;
    }
    // Focus and activation belong to the window's own thread: the render
    // thread, which loads a downloaded composition, leaves them alone (it
    // must never wait for the UI thread, which may be waiting for it).
    if (m_window && IsWindow(m_window) && GetWindowThreadProcessId(m_window, nullptr) == GetCurrentThreadId()) {
        SetFocus(m_window);
        SetActiveWindow(m_window);
    }
    if (m_settings.playAfterLoad) {
        QzReset();
        QzPlay();
    }
    return 1;
}

// ---------------------------------------------------------------- the render thread

void CPlayerCore::StartRenderThread() {
    if (m_thread || !m_context) return;
    m_thread = CreateThread(nullptr, 0, &CPlayerCore::RenderThreadProc, this, 0, nullptr);
}

void CPlayerCore::StopRenderThread() {
    if (!m_thread) return;
    m_stop = 1;
    // A frame ends within its period, but a load on the render thread waits
    // for the files its composition names: one that never comes (a server
    // that accepts and never answers) is given up, and so is every later
    // one of that load, which then ends without them.
    if (WaitForSingleObject(m_exitEvent, kStopGraceMs) == WAIT_TIMEOUT) {
        AbortNameDownloads(true);
        WaitForSingleObject(m_exitEvent, INFINITE);
    }
    // The thread sets the event as the last thing it does; its handle goes here.
    WaitForSingleObject(m_thread, INFINITE);
    AbortNameDownloads(false);
    CloseHandle(m_thread);
    m_thread = nullptr;
    m_stop = 0;
}

DWORD CPlayerCore::RenderThreadProc(LPVOID core) {
    static_cast<CPlayerCore*>(core)->RenderLoop();
    return 0;
}

void CPlayerCore::RenderLoop() {
    Debug("RenderLoop Started\n");
    {
        // The window's thread may use the engine meanwhile, under its lock.
        EngineLock lock;
        QzPlay();
    }
    FrameTimer timer(m_clock);
    timer.Start();
    while (!m_stop) {
        timer.Restart();
        Step();
        const DWORD elapsed = timer.Elapsed();
        if (m_settings.framePeriod > elapsed) m_clock.Sleep(m_settings.framePeriod - elapsed);
        if (!FrameDuty()) {
            // Ended by its duty: the thread stays recorded until the next stop.
            {
                EngineLock lock;
                QzPause();
            }
            SetEvent(m_exitEvent);
            return;
        }
    }
    {
        EngineLock lock;
        QzPause();
    }
    Debug("\n\n\nRenderLoop Dead\n\n\n");
    SetEvent(m_exitEvent);
}

void CPlayerCore::Step() {
    if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) && m_context && m_context->IsFullScreen())
        PostMessage(m_window, WM_CHAR, 27, 0);
    if (m_context && QzIsPlaying()) {
        EngineLock lock;
        QzProcess();
        m_context->Render(1);
    }
}

// ---------------------------------------------------------------- play, pause, reset

void CPlayerCore::Play() {
    EnterCriticalSection(&m_lock);
    if (!QzIsPlaying()) StartRenderThread();
    LeaveCriticalSection(&m_lock);
}

void CPlayerCore::Pause() {
    EnterCriticalSection(&m_lock);
    if (QzIsPlaying()) StopRenderThread();
    LeaveCriticalSection(&m_lock);
}

void CPlayerCore::Reset() {
    EnterCriticalSection(&m_lock);
    Pause();
    QzReset();
    QzPlay();
    Step();
    QzPause();
    LeaveCriticalSection(&m_lock);
}

// ---------------------------------------------------------------- full screen and size

int CPlayerCore::GoFullScreen() {
    if (!m_context || m_context->IsFullScreen()) {
        if (m_settings.initOncePerProcess && m_window) SetFocus(m_window);
        return 1;
    }
    StopRenderThread();
    SetFocus(m_window);
    if (m_context->GoFullScreen(640, 480, -1, 0) == QZ_OK) {
        m_context->BackToFront(0, 0, 0);
        SetCapture(m_window);
    }
    SetFocus(m_window);
    StartRenderThread();
    return 1;
}

int CPlayerCore::StopFullScreen() {
    if (!m_context || !m_context->IsFullScreen()) return 1;
    StopRenderThread();
    m_context->StopFullScreen();
    m_context->BackToFront(0, 0, 0);
    ReleaseCapture();
    if (m_settings.repaintDesktop) InvalidateRect(nullptr, nullptr, TRUE);
    StartRenderThread();
    return 1;
}

int CPlayerCore::IsFullScreen() { return m_context ? m_context->IsFullScreen() : 0; }

void CPlayerCore::Resize(int width, int height) {
    if (!m_context) return;
    if (m_thread) {
        StopRenderThread();
        m_context->Resize(width, height);
        m_context->BackToFront(0, 0, 0);
        StartRenderThread();
        return;
    }
    m_context->Resize(width, height);
    if (m_settings.presentAfterResize) m_context->BackToFront(0, 0, 0);
}

// ---------------------------------------------------------------- picking and progress

void CPlayerCore::PickAndSend(int x, int y, const char* message) {
    if (!m_context || !message) return;
    EngineLock lock;
    QzPICKRESULT result;
    std::memset(&result, 0, sizeof result);
    Qz3dEntity* picked = m_context->Pick(x, y, &result);
    if (!picked) return;
    QzMessageManager* messages = QzGetMessageManager();
    if (!messages) return;
    QzSendMessageSingle(messages->AddMessageType(message), picked, nullptr);
}

void CPlayerCore::SetProgress(float fraction) {
    if (!(fraction > 0.0f)) return;
    EngineLock lock;
    QzLevel* level = QzGetCurrentLevel();
    if (!level) return;
    if (QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(level, "Progress")) p->SetValue(&fraction, 0);
}

// ---------------------------------------------------------------- failure

std::string CPlayerCore::FailureBitmap() const {
    switch (m_state) {
    case PLAYER_CANNOT_RUN:
        return "cannotrun.bmp";
    case PLAYER_UNABLE:
        return "unable.bmp";
    case PLAYER_3D_FAILED:
        return "3dfailed.bmp";
    default:
        return {};
    }
}

void CPlayerCore::PaintFailure(HDC dc) {
    if (!dc || !m_window) return;
    RECT client{0, 0, 0, 0};
    GetClientRect(m_window, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    const std::string path = gPlayerFolder + FailureBitmap();
    auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    HBRUSH frame = CreateSolidBrush(m_settings.frameColor);
    if (!bitmap) {
        if (m_settings.missingBitmapBlack) {
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            FrameRect(dc, &client, frame);
        }
        DeleteObject(frame);
        return;
    }
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (bm.bmHeight > ch || bm.bmWidth > cw) {
        const int width = cw - 2;
        const int height = static_cast<int>(static_cast<double>(bm.bmHeight) / bm.bmWidth * width);
        StretchBlt(dc, 1, (ch - height) / 2, width, height, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    } else {
        BitBlt(dc, (cw - bm.bmWidth) / 2, (ch - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    }
    FrameRect(dc, &client, frame);
    SelectObject(memory, old);
    DeleteObject(frame);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void CPlayerCore::StopEngine(bool stopThread) {
    if (!m_context) return;
    if (stopThread) StopRenderThread();
    QzDestroyObject(m_context);
    m_context = nullptr;
    if (m_settings.stopResets) QzReset();
    QzClearAll();
    QzEnd();
    if (m_settings.initOncePerProcess) gEngineStarted = false;
    if (m_window && IsWindow(m_window)) InvalidateRect(m_window, nullptr, TRUE);
}
