// CZelkAXCtrl: the control's dispatch interface, download, window handlers,
// property exchange and drawing.
#include "ZelkAXCtrl.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "ZelkAXApp.h"
#include "ZelkAXIds.h"
#include "com/mshtml.h"
#include "net/urlmon.h"
#include "player/OriginRule.h"
#include "sys/debugout.h"
#include "sys/files.h"
#include "sys/paths.h"
#include "win/shellapi.h"

using namespace zelkax;

// Runs the composition player inside a host such as a web page: script calls, stored properties
// and window messages come in, and m_core does the playing. Load resolves a file name and starts a
// download on its own thread; FrameDuty notices when that thread has ended and loads what it
// brought. An optional transition is fetched first and played by PlayTransition. m_downloadLock
// guards the current download, the newer file waiting and the name of the saved copy. A refused or
// failed composition sets PLAYER_UNABLE and asks for a repaint, where OnPaint stops the engine.
void ZelkAXMarkSafe();

namespace {

bool Opens(const std::string& path) {
    // Only a regular file is tried: opening a FIFO waits for a writer.
    if (zsys::FileSize(path.c_str()) < 0) return false;
    std::FILE* f = zsys::FileOpen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Posted by a download's thread to the control's window once the loading
// transition has been fetched (or could not be).
constexpr UINT kTransitionFetched = WM_APP + 0x5A1;

// Gives null for an id that names nothing and for an object of another class, so the cast is made
// after the class check. Callers hold the EngineLock before calling and for as long as they use
// the pointer.
QzBeObject* BeObject(LONG id) {
    QzObject* o = QzGetObject(static_cast<QZ_ID>(id));
    return o && QzIsChildClassOf(o, QZCID_BEOBJECT) ? static_cast<QzBeObject*>(o) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- construction

CZelkAXCtrl::CZelkAXCtrl() {
    InitializeIIDs(&kDispatchIid, &kEventsIid);
    ZelkAXMarkSafe();
    BuildDispatchMap();
}

// Destroying the window runs OnDestroy, which stops the render thread and the engine. EndDownload
// then waits for the download thread, which works on a plain pointer into the Download and must be
// gone before that is freed.
CZelkAXCtrl::~CZelkAXCtrl() {
    if (m_hWnd) DestroyWindow();
    EndDownload();
}

// Closing the handle does not stop the thread. The last reference may therefore be dropped only
// after the thread has ended, which EndDownload makes sure of by waiting and FrameDuty by reading
// the exit code.
CZelkAXCtrl::Download::~Download() {
    if (thread) CloseHandle(thread);
    if (callback) callback->Release();
    if (transitionCallback) transitionCallback->Release();
}

// Both fetches are aborted because one thread runs them in turn. With the transition's alone
// aborted, the thread would go on to the composition and EndDownload would wait for that whole
// fetch.
void CZelkAXCtrl::Download::Abort() {
    if (transitionCallback) transitionCallback->Abort();
    if (callback) callback->Abort();
}

UINT CZelkAXCtrl::GetUserTypeNameID() { return IDS_ZELKAX; }
DWORD CZelkAXCtrl::GetMiscStatus() { return kMiscStatus; }

const CLSID* CZelkAXCtrl::GetPropPageIDs(ULONG& count) {
    count = 1;
    return &kPageClsid;
}

void CZelkAXCtrl::BuildDispatchMap() {
    // The entries capture this, so the map must not be used after the control is gone.
    auto& m = m_dispatchMap;
    m.AddProperty(
        kDispUseLoadingTransition, "UseLoadingTransition", VT_BOOL,
        [this](VARIANT* v) { *v = zcom::MakeBool(m_useLoadingTransition); },
        [this](const VARIANT& v) {
            // VARIANT_TRUE is -1, so a nonzero value is brought to TRUE here.
            m_useLoadingTransition = v.boolVal ? TRUE : FALSE;
            SetModifiedFlag();
        });
    m.AddProperty(
        kDispFileToLoad, "FileToLoad", VT_BSTR, [this](VARIANT* v) { *v = zcom::MakeString(m_fileToLoad); },
        [this](const VARIANT& v) {
            m_fileToLoad = zcom::BstrText(v.bstrVal).c_str();
            SetModifiedFlag();
            // With the engine running the new file loads at once. Before that the name is just
            // remembered, and OnCreate loads it after the engine has started.
            if (m_core.GetRenderContext())
                Load(m_fileToLoad);
            else
                m_currentFile = m_fileToLoad.GetString();
        });
    m.AddProperty(
        kDispTransitionFile, "TransitionFile", VT_BSTR, [this](VARIANT* v) { *v = zcom::MakeString(m_transitionFile); },
        [this](const VARIANT& v) {
            m_transitionFile = zcom::BstrText(v.bstrVal).c_str();
            SetModifiedFlag();
        });
    m.AddMethod(kDispLoad, "Load", VT_BOOL, {VT_BSTR},
                [this](const DispArgs& a, VARIANT* r) { *r = zcom::MakeBool(Load(a.Text(0).c_str())); });
    m.AddMethod(kDispPlay, "Play", VT_EMPTY, {}, [this](const DispArgs&, VARIANT*) { Play(); });
    m.AddMethod(kDispPause, "Pause", VT_EMPTY, {}, [this](const DispArgs&, VARIANT*) { Pause(); });
    m.AddMethod(kDispReset, "Reset", VT_EMPTY, {}, [this](const DispArgs&, VARIANT*) { Reset(); });
    m.AddMethod(kDispGoFullScreen, "GoFullScreen", VT_BOOL, {},
                [this](const DispArgs&, VARIANT* r) { *r = zcom::MakeBool(GoFullScreen()); });
    m.AddMethod(kDispStopFullScreen, "StopFullScreen", VT_BOOL, {},
                [this](const DispArgs&, VARIANT* r) { *r = zcom::MakeBool(StopFullScreen()); });
    m.AddMethod(kDispIsFullScreen, "IsFullScreen", VT_BOOL, {},
                [this](const DispArgs&, VARIANT* r) { *r = zcom::MakeBool(IsFullScreen()); });
    m.AddMethod(kDispGetPercentDownloaded, "GetPercentDownloaded", VT_I4, {},
                [this](const DispArgs&, VARIANT* r) { *r = zcom::MakeLong(GetPercentDownloaded()); });
    m.AddMethod(kDispSave, "Save", VT_EMPTY, {VT_BSTR},
                [this](const DispArgs& a, VARIANT*) { Save(a.Text(0).c_str()); });
    m.AddMethod(kDispGetObjectID, "GetObjectID", VT_I4, {VT_BSTR},
                [this](const DispArgs& a, VARIANT* r) { *r = zcom::MakeLong(GetObjectID(a.Text(0).c_str())); });
    m.AddMethod(kDispLaunchObjectScript, "LaunchObjectScript", VT_EMPTY, {VT_I4, VT_BSTR, VT_BOOL},
                [this](const DispArgs& a, VARIANT*) { LaunchObjectScript(a.Long(0), a.Text(1).c_str(), a.Bool(2)); });
    m.AddMethod(kDispLaunchScene, "LaunchScene", VT_EMPTY, {VT_BSTR},
                [this](const DispArgs& a, VARIANT*) { LaunchScene(a.Text(0).c_str()); });
    m.AddMethod(kDispSendMessageToObject, "SendMessageToObject", VT_EMPTY, {VT_I4, VT_BSTR},
                [this](const DispArgs& a, VARIANT*) { SendMessageToObject(a.Long(0), a.Text(1).c_str()); });
    m.AddMethod(kDispSetAttribute, "SetAttribute", VT_BOOL, {VT_I4, VT_BSTR, VT_BSTR},
                [this](const DispArgs& a, VARIANT* r) {
                    *r = zcom::MakeBool(SetAttribute(a.Long(0), a.Text(1).c_str(), a.Text(2).c_str()));
                });
    m.AddMethod(kDispGetAttribute, "GetAttribute", VT_BSTR, {VT_I4, VT_BSTR}, [this](const DispArgs& a, VARIANT* r) {
        *r = zcom::MakeString(GetAttribute(a.Long(0), a.Text(1).c_str()).c_str());
    });
}

// ---------------------------------------------------------------- loading

std::string CZelkAXCtrl::PageUrl() {
    // An empty answer means that the control is not on a page: no site, no container, or a
    // container that is no HTML document. ResolveFilePath and the download checks choose their
    // rules by this.
    IOleClientSite* site = GetClientSite();
    if (!site) return {};
    IOleContainer* container = nullptr;
    if (FAILED(site->GetContainer(&container)) || !container) return {};
    std::string url;
    IHTMLDocument2* document = nullptr;
    if (SUCCEEDED(container->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document))) && document) {
        BSTR text = nullptr;
        // Whole: an address cut short could name the folder above the page.
        if (SUCCEEDED(document->get_URL(&text)) && text) url = zcom::BstrText(text);
        SysFreeString(text);
        document->Release();
    }
    // The container and the document came with a reference of their own and are released; the site
    // is borrowed and is not.
    container->Release();
    return url;
}

// Rewrites path in place on success and leaves it as it was on failure. On a page the origin rules
// decide. Elsewhere an absolute name such as C:\a.qcp is taken as it stands, and a relative one is
// looked for in the control's folder, the host program's folder and the current directory, in that
// order.
BOOL CZelkAXCtrl::ResolveFilePath(std::string& path, bool ownFile) {
    const CZelkAXApp& app = TheZelkAXApp();
    if (const std::string page = PageUrl(); !page.empty()) {
        if (ownFile) {
            // The loading transition may be one of the player's own files, so its folder is tried
            // first. A name not found there is judged like one of the page's.
            const player::Resolved own = player::ResolveBelow(path, app.m_controlFolder);
            if (own.Allowed() && Opens(own.address)) {
                path = own.address;
                return TRUE;
            }
        }
        const player::Resolved r = player::Resolve(path, page);
        if (!r.Allowed()) {
            // A transition refused leaves the composition to play alone.
            if (ownFile)
                Say("refused: the loading transition \"" + path + "\" " + r.refusal);
            else
                Refuse("the composition \"" + path + "\" " + r.refusal);
            return FALSE;
        }
        path = r.address;
        return TRUE;
    }
    // Absolute: a share, a drive, an address, or (here) a path from the root.
    if (path.find("\\\\") != std::string::npos || path.find(":\\") != std::string::npos ||
        path.find("://") != std::string::npos || (!path.empty() && path[0] == '/'))
        return TRUE;
    // Without a site, relative names are not searched for. Off a page Load does not stop on this
    // FALSE and goes on with the name as given.
    if (!GetClientSite()) return FALSE;
    // Both folders end in a separator, so the name is appended directly. The current directory
    // below comes without one and needs the slash.
    for (const std::string& folder : {app.m_controlFolder, app.m_hostFolder}) {
        if (Opens(folder + path)) {
            path = folder + path;
            return TRUE;
        }
    }
    char cwd[1024] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    const std::string candidate = std::string(cwd) + "/" + path;
    if (Opens(candidate)) {
        path = candidate;
        return TRUE;
    }
    return FALSE;
}

void CZelkAXCtrl::Say(const std::string& text) {
    OutputDebugStringA(("ZelkAX: " + text + "\n").c_str());
    if (QzGetConsoleWnd()) QzOutputToConsole(("ZelkAX: " + text).c_str(), 0);
}

void CZelkAXCtrl::Refuse(const std::string& reason) {
    Say("refused: " + reason);
    // The engine is not stopped here. The state and the repaint lead to OnPaint, which stops it
    // and draws the failure.
    m_core.SetState(PLAYER_UNABLE);
    if (m_hWnd) Invalidate(TRUE);
}

// Works on a copy, so the property keeps the name as it was set. An empty result, for no name as
// well as for a refused one, tells Load to play the composition alone.
std::string CZelkAXCtrl::TransitionAddress() {
    std::string transition = m_transitionFile.GetString();
    if (transition.empty() || !ResolveFilePath(transition, true)) {
        SayNoTransition(m_transitionFile.GetString());
        return {};
    }
    return transition;
}

void CZelkAXCtrl::SayNoTransition(const std::string& named) {
    Say("the loading transition \"" + named + "\" could not be loaded; the composition plays without it");
}

void CZelkAXCtrl::PlayTransition() {
    std::shared_ptr<Download> d;
    {
        // The lock is held just to copy the pointer. The copy keeps this Download alive even if
        // another takes its place during the work below.
        std::lock_guard<std::mutex> g(m_downloadLock);
        d = m_download;
    }
    // A message of a download since replaced, or one already taken.
    int fetched = kFetched;
    if (!d || !d->transitionState.compare_exchange_strong(fetched, kTaken)) return;
    // The engine ended meanwhile (a failure shown): nothing plays.
    if (!m_core.GetRenderContext()) return;
    // From here on each path has to reach StartRenderThread at the end. Load left the render
    // thread stopped when it asked for a transition, and a download is picked up by that thread.
    m_core.StopRenderThread();
    // The composition may have come already: it plays at once instead.
    DWORD code = 0;
    // The download thread goes on to the composition after the transition, so an exit code other
    // than STILL_ACTIVE means that the composition's fetch is over, with or without success.
    const bool arrived = d->thread && GetExitCodeThread(d->thread, &code) && code != STILL_ACTIVE;
    if (!d->transitionRefusal.empty())
        Say("refused: the loading transition \"" + d->transitionName + "\": " + d->transitionRefusal);
    if (d->transitionResult == S_OK && !arrived) {
        // Its own textures and sounds are the player's files, beside it.
        const bool ownFile = player::ResolveBelow(d->transition, TheZelkAXApp().m_controlFolder).Allowed();
        // Off a page no page is named. A transition from the player's folder stands in as its own
        // page, so that its names are judged against itself; one from elsewhere is judged against
        // the real page. The second argument is the transition's address in each case.
        m_core.SetNameRule(d->page.empty() ? std::string() : ownFile ? d->transition : d->page, d->transition);
        if (!m_core.LoadComposition(d->transitionFile)) SayNoTransition(d->transitionName);
    } else if (d->transitionResult != S_OK && d->transitionResult != E_ABORT) {
        // An aborted fetch is left out, because it was ended on purpose and is no failure to
        // report.
        SayNoTransition(d->transitionName);
    }
    m_core.StartRenderThread();
}

LRESULT CZelkAXCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message carries no pointer. PlayTransition looks at the current download instead, so a
    // message that arrives late cannot lead to a freed one.
    if (message != kTransitionFetched) return COleControl::WindowProc(message, wParam, lParam);
    PlayTransition();
    return 0;
}

// The result is TRUE on every path, refusals included; failure shows in the player's state. A null
// file loads m_currentFile again, as DoPropExchange asks for.
BOOL CZelkAXCtrl::Load(const char* file) {
    if (file) m_currentFile = file;
    const std::string page = PageUrl();
    if (m_currentFile.empty() && !page.empty()) {
        Refuse(player::RefusalReason(m_currentFile, page));
        return TRUE;
    }
    // On a page a refused name loads nothing at all.
    if (!ResolveFilePath(m_currentFile) && !page.empty()) return TRUE;
    // Without an engine the name stays in m_currentFile, and OnCreate passes it in again once the
    // engine has started.
    if (!m_core.GetRenderContext()) return TRUE;
    if (m_useLoadingTransition) {
        m_core.StopRenderThread();
        // A new download takes the place of a running one, which ends
        // before the render thread can look at it again. Its thread fetches
        // the transition first; the window plays it once it is there.
        EndDownload();
        const std::string transition = TransitionAddress();
        StartDownload(m_currentFile, transition);
        // With a transition on its way the render thread stays stopped, and PlayTransition starts
        // it when the window gets the message.
        if (transition.empty()) m_core.StartRenderThread();
    } else {
        // One download at a time: a running one goes on, and a newer file
        // is fetched when it ends, in place of what it brought.
        bool running;
        {
            std::lock_guard<std::mutex> g(m_downloadLock);
            running = m_download && m_download->thread;
            // Asking again for the file already on its way cancels the waiting one. With a.qcp
            // running, Load of b.qcp leaves b.qcp waiting, and a following Load of a.qcp empties
            // m_newerFile, so a.qcp is what plays.
            if (running) m_newerFile = m_download->url == m_currentFile ? std::string() : m_currentFile;
        }
        // Called after the lock is released, because StartDownload takes the same lock, which is
        // not recursive.
        if (!running) StartDownload(m_currentFile);
        if (!m_core.HasRenderThread()) m_core.StartRenderThread();
    }
    return TRUE;
}

// The thread gets a plain pointer and no share in the ownership, so the caller must keep the
// result until the thread ends. FrameDuty calls this with m_downloadLock held, so nothing in here
// may take that lock. Without a transition the state is left alone and the thread goes straight to
// the composition. If no thread can be created, the handle is null and counts as not running.
std::shared_ptr<CZelkAXCtrl::Download> CZelkAXCtrl::NewDownload(const std::string& url, const std::string& page,
                                                                const std::string& transitionName,
                                                                const std::string& transition, HWND window) {
    auto d = std::make_shared<Download>();
    d->url = url;
    d->page = page;
    d->callback = new CDownloadCallback();
    if (!transition.empty()) {
        d->transitionName = transitionName;
        d->transition = transition;
        d->transitionCallback = new CDownloadCallback();
        d->transitionState = kFetching;
        d->window = window;
    }
    // Whole before the render thread can see it.
    d->thread = CreateThread(nullptr, 0, &CZelkAXCtrl::DownloadThreadProc, d.get(), 0, nullptr);
    return d;
}

void CZelkAXCtrl::StartDownload(const std::string& url, const std::string& transition) {
    // Built before the lock is taken, so others wait just for the exchange of pointers.
    auto d = NewDownload(url, PageUrl(), m_transitionFile.GetString(), transition, m_hWnd);
    std::lock_guard<std::mutex> g(m_downloadLock);
    m_download = std::move(d);
    // This load is the latest wish, so a file left waiting earlier no longer counts.
    m_newerFile.clear();
}

DWORD CZelkAXCtrl::DownloadThreadProc(LPVOID param) {
    auto* d = static_cast<Download*>(param);
    const std::string page = d->page;
    // Every address fetched, the transition's and each redirect's included,
    // is the page's to allow before it is asked for.
    const znet::AddressCheck check = [page](const znet::Url& address) { return player::NetworkRefusal(address, page); };
    // Off a page an empty check is passed, so the page's rule is not applied to the addresses.
    const znet::AddressCheck checked = page.empty() ? znet::AddressCheck() : check;
    if (d->transitionState == kFetching) {
        d->transitionResult = znet::DownloadToCache(d->transition.c_str(), d->transitionFile, sizeof d->transitionFile,
                                                    d->transitionCallback, checked, &d->transitionRefusal);
        // Set after the result, the file and the refusal are written, and before the message is
        // posted. PlayTransition reads those fields once it has seen this state, so the order must
        // stay.
        d->transitionState = kFetched;
        ::PostMessage(d->window, kTransitionFetched, 0, 0);
    }
    // The result of the composition's fetch becomes the thread's exit code, which is where
    // FrameDuty reads it.
    return static_cast<DWORD>(
        znet::DownloadToCache(d->url.c_str(), d->file, sizeof d->file, d->callback, checked, &d->refusal));
}

// Moves the download out under the lock and waits outside it, so other users of the lock are not
// held up. The endless wait relies on the abort making the thread finish. Afterwards m_download is
// null and counts as not running.
void CZelkAXCtrl::EndDownload() {
    std::shared_ptr<Download> d;
    {
        std::lock_guard<std::mutex> g(m_downloadLock);
        d = std::move(m_download);
    }
    if (!d) return;
    d->Abort();
    if (d->thread) WaitForSingleObject(d->thread, INFINITE);
}

// Reports progress while the download runs and, once its thread has ended, either starts the newer
// file or loads what came. It answers false when the download was aborted or the composition could
// not be loaded, and true otherwise.
bool CZelkAXCtrl::FrameDuty() {
    std::shared_ptr<Download> d;
    {
        std::lock_guard<std::mutex> g(m_downloadLock);
        d = m_download;
    }
    if (!d) return true;
    // The maximum is 0 until the size is known, which would make the division meaningless.
    if (d->callback && d->callback->ProgressMax() != 0)
        m_core.SetProgress(static_cast<float>(d->callback->Progress()) /
                           static_cast<float>(d->callback->ProgressMax()));
    DWORD code = 0;
    if (!d->thread || !GetExitCodeThread(d->thread, &code) || code == STILL_ACTIVE) return true;
    {
        // Taken and replaced in one step, so that a Load meanwhile either
        // sees the new download or leaves its file for this one.
        std::lock_guard<std::mutex> g(m_downloadLock);
        // What the finished download brought is dropped unread, even if it failed, because a newer
        // file was asked for meanwhile. The new download keeps the page of the old one.
        if (!m_newerFile.empty()) {
            m_download = NewDownload(m_newerFile, d->page);
            m_newerFile.clear();
            return true;
        }
    }
    {
        // The host's thread may use the engine meanwhile, under its lock.
        EngineLock lock;
        // The lock covers just the pause and is released before the composition is loaded below.
        QzPause();
    }
    // An abort comes from EndDownload or StopEngine, which are already ending things, so no
    // failure is shown.
    if (static_cast<HRESULT>(code) == E_ABORT) return false;
    // What Save copies is named before the composition loads: once it has
    // loaded, its level plays and a page may ask for the copy at once.
    std::string previous;
    if (code == 0) {
        std::lock_guard<std::mutex> g(m_downloadLock);
        // The old name is kept so that it can be put back if the new composition does not load.
        previous = std::exchange(m_saved, d->file);
    }
    if (!d->refusal.empty()) Say("refused: " + d->refusal);
    // Set before the loading starts, since the names inside the composition are looked up under
    // this rule.
    if (code == 0) m_core.SetNameRule(d->page, d->url);
    // A failed fetch skips LoadComposition, so a file that did not fully arrive is not opened.
    if (code != 0 || !m_core.LoadComposition(d->file)) {
        if (code == 0) {
            std::lock_guard<std::mutex> g(m_downloadLock);
            // Save goes back to copying the composition that last loaded.
            m_saved = previous;
        }
        // Just the state and a repaint: the engine is stopped by OnPaint, on the window's thread.
        m_core.SetState(PLAYER_UNABLE);
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return false;
    }
    m_core.SetCompositionLoaded(true);
    {
        std::lock_guard<std::mutex> g(m_downloadLock);
        // With the download dropped, the next call returns at its first check and does not load
        // the same file again.
        m_download.reset();
    }
    EngineLock lock;
    QzPlay();
    return true;
}

// Answers 0 when nothing is being downloaded and while the size is unknown.
LONG CZelkAXCtrl::GetPercentDownloaded() {
    std::lock_guard<std::mutex> g(m_downloadLock);
    if (!m_download || !m_download->thread || !m_download->callback) return 0;
    const std::uint64_t max = m_download->callback->ProgressMax();
    if (!max) return 0;
    // Multiplied in 64 bits before dividing: 50,000,000 of 200,000,000 bytes gives 5,000,000,000,
    // too large for 32 bits, and then 25.
    return static_cast<LONG>(static_cast<std::uint64_t>(m_download->callback->Progress()) * 100u / max);
}

// Does nothing without a render context, so OnDestroy may call it after OnPaint already has. The
// render thread is stopped before the engine it draws with. The download is aborted but not waited
// for; EndDownload does that.
void CZelkAXCtrl::StopEngine(bool stopThread, bool abortDownload) {
    if (!m_core.GetRenderContext()) return;
    if (stopThread) m_core.StopRenderThread();
    if (abortDownload) {
        std::lock_guard<std::mutex> g(m_downloadLock);
        if (m_download && m_download->thread) m_download->Abort();
    }
    m_core.StopEngine(false);
}

// ---------------------------------------------------------------- script methods

LONG CZelkAXCtrl::GetObjectID(const char* name) {
    // 0 stands both for a null name and for an object that is not found, so scripts can test for
    // it.
    if (!name) return 0;
    EngineLock lock;
    QzObject* o = QzGetObjectByNameAndParentClass(const_cast<char*>(name), QZCID_BEOBJECT, nullptr);
    return o ? static_cast<LONG>(o->GetID()) : 0;
}

void CZelkAXCtrl::LaunchObjectScript(LONG objectId, const char* scriptName, BOOL reset) {
    if (!scriptName) return;
    EngineLock lock;
    QzBeObject* o = BeObject(objectId);
    if (!o) return;
    // The name must match exactly, case included. The search ends at the first match, so of two
    // scripts with one name just the first is activated.
    for (int i = 0; i < o->GetScriptCount(); ++i) {
        QzBehavior* script = o->GetScript(i);
        if (script && script->GetName() && std::strcmp(script->GetName(), scriptName) == 0) {
            script->Activate(TRUE, reset);
            return;
        }
    }
}

void CZelkAXCtrl::LaunchScene(const char* sceneName) {
    if (!sceneName) return;
    EngineLock lock;
    QzLevel* level = QzGetCurrentLevel();
    if (!level) return;
    // Same search as for scripts: exact name, first match. A name that fits no scene changes
    // nothing.
    for (int i = 0; i < level->GetSceneCount(); ++i) {
        QzScene* scene = level->GetScene(i);
        if (scene && scene->GetName() && std::strcmp(scene->GetName(), sceneName) == 0) {
            level->LaunchScene(scene, 1, 1);
            return;
        }
    }
}

void CZelkAXCtrl::SendMessageToObject(LONG objectId, const char* message) {
    if (!message) return;
    EngineLock lock;
    QzBeObject* o = BeObject(objectId);
    QzMessageManager* messages = QzGetMessageManager();
    // The message type is looked up or added after both checks, so a call for an unknown object
    // adds no type to the manager.
    if (o && messages) QzSendMessageSingle(messages->AddMessageType(message), o, nullptr);
}

BOOL CZelkAXCtrl::SetAttribute(LONG objectId, const char* name, const char* value) {
    EngineLock lock;
    QzBeObject* o = BeObject(objectId);
    QzAttributeManager* attributes = QzGetAttributeManager();
    if (!o || !attributes || !name) return FALSE;
    // -1 means that no attribute has this name. The call then fails, and no new attribute type is
    // made from a script's spelling.
    const int type = attributes->GetAttributeTypeByName(name);
    if (type == -1) return FALSE;
    // The object is given the attribute first, so that there is a parameter to write to even if it
    // did not have one. GetAttribute does not do this and answers an empty string instead.
    QzObjectAttributes::SetAttribute(o, type);
    QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(o, type);
    if (!p) return FALSE;
    // SetStringValue answers 0 for success, which is turned into TRUE here. A null value is
    // written as an empty string.
    return p->SetStringValue(const_cast<char*>(value ? value : "")) == 0 ? TRUE : FALSE;
}

std::string CZelkAXCtrl::GetAttribute(LONG objectId, const char* name) {
    EngineLock lock;
    QzBeObject* o = BeObject(objectId);
    QzParameterOut* p = o && name ? QzObjectAttributes::GetAttributeParameter(o, name) : nullptr;
    if (!p) return {};
    // The buffer is sized from the value (brought up to date first), so a
    // long value comes back whole.
    const int needed = p->GetStringValue(nullptr, 1);
    if (needed <= 0) return {};
    // One byte more than asked for, filled with zeros, so the text ends in a null whether or not
    // the size counted one. The string returned stops at the first null and carries no padding.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1, '\0');
    p->GetStringValue(buffer.data(), 0);
    return std::string(buffer.data());
}

// ---------------------------------------------------------------- persistence

void CZelkAXCtrl::DoPropExchange(CPropExchange* px) {
    ExchangeVersion(px, 0x00010000);  // 1.0
    COleControl::DoPropExchange(px);
    PX_String(px, "TransitionFile", m_transitionFile);
    PX_Bool(px, "UseLoadingTransition", m_useLoadingTransition);
    // FileToLoad comes first; SRC is exchanged just when that fails, so a host that supplies both
    // gets FileToLoad.
    if (PX_String(px, "FileToLoad", m_fileToLoad)) {
        m_currentFile = m_fileToLoad.GetString();
    } else {
        CString src(m_currentFile.c_str());
        PX_String(px, "SRC", src);
        m_currentFile = src.GetString();
    }
    // The empty name is kept out because on a page Load would refuse it and show a failure. Before
    // the engine is up nothing loads here, and OnCreate does it later.
    if (m_core.GetRenderContext() && !m_currentFile.empty()) Load(nullptr);
}

void CZelkAXCtrl::OnResetState() {
    Reset();
    COleControl::OnResetState();
}

// ---------------------------------------------------------------- window

int CZelkAXCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (COleControl::OnCreate(cs) == -1) return -1;
    // The core needs the window before Start.
    m_core.SetWindow(m_hWnd);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // A file named before the window existed is loaded now. If the engine does not start, the
    // window is still created, so that OnPaint has somewhere to show the failure.
    if (m_core.Start()) {
        if (!m_currentFile.empty()) Load(m_currentFile.c_str());
    } else if (!m_core.StoppedEarly()) {
        m_core.SetState(PLAYER_3D_FAILED);
    }
    if (!m_core.StoppedEarly()) SetFocus();
    return 0;
}

void CZelkAXCtrl::OnDestroy() {
    // Before the base class handles the message, while the window that the engine draws in still
    // exists.
    StopEngine(true, true);
    COleControl::OnDestroy();
}

void CZelkAXCtrl::OnSize(UINT type, int cx, int cy) {
    COleControl::OnSize(type, cx, cy);
    m_core.Resize(cx, cy);
}

void CZelkAXCtrl::OnContextMenu(CWnd*, CPoint point) {
    // There is nothing to play or pause before a composition has loaded, and in full screen the
    // menu stays away.
    if (!m_core.IsCompositionLoaded() || m_core.IsFullScreen()) return;
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // The point comes in screen coordinates, which is why the client area was converted before
    // this test.
    if (!client.PtInRect(point)) return;
    HMENU menu = LoadMenuA(ZelkAXModule(), MAKEINTRESOURCE(IDR_CONTEXT));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    for (UINT id : {ID_FULLSCREEN, ID_PLAY, ID_PAUSE, ID_RESET}) EnableMenuItem(popup, id, MF_BYCOMMAND | MF_ENABLED);
    // The choice arrives as a command message in OnCommand. The popup belongs to the loaded menu,
    // so destroying that one frees both.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void CZelkAXCtrl::OnLButtonUp(UINT flags, CPoint point) {
    m_core.PickAndSend(point.x, point.y, "OnClick");
    COleControl::OnLButtonUp(flags, point);
}

void CZelkAXCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    // Windows sends a button release before and after the double click, so an object picked
    // throughout gets OnClick, OnDblClick and OnClick again.
    m_core.PickAndSend(point.x, point.y, "OnDblClick");
    COleControl::OnLButtonDblClk(flags, point);
}

void CZelkAXCtrl::OnPaint() {
    // Needed even when nothing is drawn: it marks the area as painted, and without it Windows
    // would keep sending paint messages.
    CPaintDC dc(this);
    // A failed download or load tears the engine down here.
    if (m_core.GetRenderContext() && m_core.GetState() == PLAYER_UNABLE) StopEngine(true, true);
    // Asked again after the teardown above, so the failure is drawn in the same pass.
    if (!m_core.GetRenderContext()) m_core.PaintFailure(dc.GetSafeHdc());
}

// Tells Windows that the background is taken care of, so it is not cleared between frames.
BOOL CZelkAXCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CZelkAXCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    // 27 is the Escape key. The character still goes on to the base class.
    if (ch == 27 && m_core.IsFullScreen()) m_core.StopFullScreen();
    COleControl::OnChar(ch, repeat, flags);
}

BOOL CZelkAXCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case ID_FULLSCREEN:
        m_core.GoFullScreen();
        return TRUE;
    case ID_PLAY:
        m_core.Play();
        return TRUE;
    case ID_PAUSE:
        m_core.StopRenderThread();
        return TRUE;
    case ID_RESET:
        m_core.Reset();
        return TRUE;
    case ID_HOME_PAGE:
        ShellExecuteA(m_hWnd, nullptr, "https://quendral.example/zelk/", nullptr, nullptr, SW_SHOW);
        return TRUE;
    case ID_PLUGIN_PAGE:
        ShellExecuteA(m_hWnd, nullptr, "https://quendral.example/zelk/plugin/", nullptr, nullptr, SW_SHOW);
        return TRUE;
    default:
        return COleControl::OnCommand(wParam, lParam);
    }
}

void CZelkAXCtrl::OnDraw(CDC* dc, const CRect& bounds, const CRect&) {
    // A running render thread puts its own frames on the window. With it stopped, the last frame
    // is shown again from the back buffer, and without an engine the area is filled with black.
    if (m_core.HasRenderThread()) return;
    if (QzRenderContext* rc = m_core.GetRenderContext()) {
        rc->BackToFront(0, 0, 0);
        return;
    }
    dc->FillRect(&bounds, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
}
