// CUIKWinApp: the process's start-up, the message loop's hooks (idle pass,
// deferred exit, quit), and the main frame's window operations.
#include "app/UIKWinApp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Qz2/QzEngine.h"
#include "sys/files.h"
#include "sys/paths.h"
#include "app/AppDialogs.h"
#include "app/UIKApp.h"
#include "registry/registry.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "zelk_ids.h"

namespace {

// How often running actions are looked at between inputs: a display's
// frame.
constexpr int kActionPollMs = 50;

// The single-instance lock's file.
std::string InstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? runtime : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    return folder + "/" + kUIKMainFrameTitle + ".lock";
}

// How often a start tries again when the lock file it locked was removed
// under it by an instance that was ending.
constexpr int kLockAttempts = 8;

// True when the path still names the file open on the descriptor.
bool NamesOpenFile(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// A composition opened from the command line makes its folder the level
// folder, as one opened from the menu or the recent files does, so that the
// file dialogs start there. A name the engine found elsewhere than the
// working folder says nothing of its folder: the level folder stays.
void FollowOpenedFolder(const CString& name) {
    char file[MAX_PATH];
    if (!GetFullPathName(name, sizeof file, file, nullptr) || zsys::FileSize(file) < 0) return;
    theCUIKApp.SetLevelDirectory(zsys::PathFolder(file).c_str());
}

}  // namespace

BOOL CUIKAppMainFrame::OnCmdMsg(UINT id, int code) {
    if (CUIKWinMainFrame::OnCmdMsg(id, code)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code);
}

LRESULT CUIKAppMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The idle pass that the timer's message starts is its whole work.
    if (message == WM_TIMER && wParam == kUIKNextPassTimer) return 0;
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && !::GetMenu(m_hWnd)) {
        CUIKMainWindow* window = GetMainWindow();
        CUIKMenuBar* bar = window ? window->GetMenuBar() : nullptr;
        CWnd* barWnd = bar ? bar->GetWinMenuBar() : nullptr;
        if (barWnd && barWnd->GetSafeHwnd()) return ::SendMessage(barWnd->GetSafeHwnd(), message, wParam, lParam);
    }
    return CUIKWinMainFrame::WindowProc(message, wParam, lParam);
}

CUIKWinApp::CUIKWinApp() : CWinApp(kUIKAppName) {}

CUIKWinApp::~CUIKWinApp() { ReleaseInstanceLock(); }

// ---------------------------------------------------------------- single instance

bool CUIKWinApp::TakeInstanceLock() {
    if (lockFd_ >= 0) return true;
    const std::string path = InstanceLockPath();
    // An ending instance removes its file while it still holds the lock: a
    // lock taken on that removed file keeps nobody out, so the start opens
    // the path again.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return true;  // no place for a lock: nothing to be kept from
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        if (NamesOpenFile(path, fd)) {
            lockFd_ = fd;
            lockPath_ = path;
            lockOwner_ = static_cast<int>(::getpid());
            return true;
        }
        ::close(fd);
    }
    return false;
}

void CUIKWinApp::ReleaseInstanceLock() {
    if (lockFd_ < 0) return;
    if (lockOwner_ != static_cast<int>(::getpid())) {
        // A forked child closes its copy and leaves its parent's lock alone.
        ::close(lockFd_);
        lockFd_ = -1;
        return;
    }
    // The file goes while the lock still keeps other instances out, and only
    // when the path still names the file we locked.
    if (NamesOpenFile(lockPath_, lockFd_)) ::unlink(lockPath_.c_str());
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
}

// ---------------------------------------------------------------- start-up

int UIKBuildNumber(const char* version) {
    if (!version) return 0;
    const char* dot = std::strchr(version, '.');
    dot = dot ? std::strchr(dot + 1, '.') : nullptr;
    if (!dot || std::strlen(dot) < 3) return 0;
    return std::atoi(dot + 3);
}

CString UIKVersionLine(const char* version) {
    CString line("Zelk Version ");
    if (!version) return line;
    const char* dot = std::strchr(version, '.');
    dot = dot ? std::strchr(dot + 1, '.') : nullptr;
    line += dot && dot[1] ? CString(version, static_cast<int>(dot - version) + 2) : CString(version);
    return line;
}

CString UIKBuildLine(const char* version) {
    CString line("Build ");
    line += version ? version : "";
    return line;
}

void CUIKWinApp::Renew() {
    theCUIKApp.Renew();
    exitRequested_ = 0;
    mainFrameShown_ = 1;
    lastSaveSucceeded_ = 0;
    accelerators_ = nullptr;
    beforeFullScreen_ = RECT{0, 0, 0, 0};
}

BOOL CUIKWinApp::InitInstance() {
    // A start-up after an earlier run in the same process (a host that
    // starts the application again) begins from the state of construction.
    if (theCUIKApp.HasExited()) Renew();
    // 1. The application's name is the profile's ("Zelk 1.0", given at
    // construction). 2. One instance at a time.
    if (!TakeInstanceLock()) {
        // Started from a desktop, the user would otherwise see nothing at
        // all: the reason goes to the terminal.
        std::fprintf(stderr, "%s is already running (%s is held); this instance ends.\n", kUIKMainFrameTitle,
                     InstanceLockPath().c_str());
        exitRequested_ = 1;
        return FALSE;
    }
    // 3.
    EnableShellOpen();
    AfxEnableControlContainer();
    SetDialogBkColor(RGB(176, 176, 176), RGB(0, 0, 0));
    SetRegistryKey(kUIKRegistryKey);
    LoadStdProfileSettings(4);

    // 4-5. The full-screen frame.
    auto* frame = new CUIKAppMainFrame;
    mainFrame_ = frame;
    m_pMainWnd = frame;
    int width = 0;
    int height = 0;
    GetScreenSize(&width, &height);
    LPCSTR cls =
        AfxRegisterWndClass(CS_HREDRAW, nullptr, nullptr, LoadIcon(m_hInstance, MAKEINTRESOURCE(IDI_ZELK_FRAME)));
    if (!frame->CreateEx(0, cls, kUIKMainFrameTitle, WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height, nullptr,
                         nullptr)) {
        AfxMessageBox("CUIKWinApp::InitInstance, cannot load CMainFrame");
        m_pMainWnd = nullptr;
        mainFrame_ = nullptr;
        delete frame;
        return FALSE;
    }
    // 6.
    accelerators_ = LoadAccelerators(m_hInstance, MAKEINTRESOURCE(IDR_MAINKEYS));
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    frame->ModifyStyle(WS_MAXIMIZE, 0);

    // 7. The version to the engine.
    CString version;
    version.LoadString(IDS_VERSION);
    QzSetZelkVersion(3, static_cast<std::uint32_t>(UIKBuildNumber(version)));

    // 8-10.
    theCUIKApp.GetMainWindow()->SetMainFrame(frame);
    SplashDialog splash(frame);
    splash.Show();
    if (theCUIKApp.Initialize() < 0) {
        AfxMessageBox("CUIKAp::Initialize failed");
        PostQuitMessage(0);
    }

    // 11.
    splash.Destroy();
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The settings just read may not be the user's whole (lines of the
    // file that did not parse) or may not be kept (a file it does not
    // write over): the error log says so.
    if (const std::string problem = zreg::RegistryProblem(); !problem.empty())
        PrintStatus(CString("Registry: ") + problem.c_str(), 1);

    // 12. A composition named on the command line.
    CCommandLineInfo command;
    ParseCommandLine(command);
    // It replaces the empty level made at start, as one opened from the
    // menu replaces the open composition.
    if (command.m_nShellCommand == CCommandLineInfo::FileOpen && !command.m_strFileName.IsEmpty()) {
        theCUIKApp.ClearAll();
        if (LoadComposition(command.m_strFileName)) FollowOpenedFolder(command.m_strFileName);
    }
    // 13. The recent files of the File menu.
    theCUIKApp.UpdateRecentFileMenu();
    return TRUE;
}

// ---------------------------------------------------------------- the loop

int CUIKWinApp::IdleDispatch() {
    int ran = 0;
    if (CUIKActionManager* actions = theCUIKApp.GetActionManager()) ran = actions->ProcessActions();
    if (CUIKNotificationCenter* center = theCUIKApp.GetNotificationCenter())
        center->DispatchAsynchronousNotifications();
    if (CUIKMainWindow* window = theCUIKApp.GetMainWindow()) window->Update();
    return ran;
}

bool CUIKWinApp::RunDeferredExit() {
    if (theCUIKApp.Exit() == -2) {
        exitRequested_ = 0;
        return false;
    }
    if (mainFrame_ && mainFrame_->GetSafeHwnd()) {
        mainFrame_->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        mainFrame_->DestroyWindow();
    }
    // The main window is gone: the loop ends at the quit message.
    PostQuitMessage(0);
    exitRequested_ = 1;
    ReleaseInstanceLock();
    return true;
}

BOOL CUIKWinApp::OnIdle(LONG count) {
    // Wrappers of foreign windows made while messages were handled go once
    // per burst of messages.
    if (count == 0) CWinThread::OnIdle(1);
    // A deferred exit the user cancelled: the program goes on, and the next
    // pass comes at once rather than after the next input.
    bool exitCancelled = false;
    if (exitRequested_) {
        if (RunDeferredExit()) return FALSE;
        exitCancelled = true;
    }
    const int ran = IdleDispatch();
    theCUIKApp.Process();
    if (IsMainFrameMinimized()) return FALSE;
    // Between frames the loop sleeps: an idle program waits for input, a
    // limited one for its next frame. Running actions (the tools) read the
    // input state on each pass: input wakes the loop at once, so between
    // inputs they are looked at as often as the display can show a change.
    int delay = theCUIKApp.NextPassDelay();
    if (ran && (delay < 0 || delay > kActionPollMs)) delay = kActionPollMs;
    HWND frame = mainFrame_ ? mainFrame_->GetSafeHwnd() : nullptr;
    if (frame && delay > 0) {
        ::SetTimer(frame, kUIKNextPassTimer, static_cast<UINT>(delay), nullptr);
    } else if (frame) {
        ::KillTimer(frame, kUIKNextPassTimer);
    }
    return delay == 0 || exitCancelled ? TRUE : FALSE;
}

int CUIKWinApp::ExitInstance() {
    int done = 0;
    if (!exitRequested_ && !theCUIKApp.HasExited()) {
        // The loop ended by another quit request (a failed start-up): the
        // exit sequence runs now, and cannot be cancelled any more.
        done = theCUIKApp.Exit() == 0;
        if (done) exitRequested_ = 0;
    }
    if (mainFrame_ && mainFrame_->GetSafeHwnd()) mainFrame_->DestroyWindow();
    delete mainFrame_;
    mainFrame_ = nullptr;
    m_pMainWnd = nullptr;
    // The composition went with the engine's objects.
    objectsRead_ = 0;
    ReleaseInstanceLock();
    int code = CWinApp::ExitInstance();
    return done ? 0 : code;
}

BOOL CUIKWinApp::PumpMessage() {
    if (CWinApp::PumpMessage()) return TRUE;
    // The quit message: the exit sequence runs here unless it already went
    // through. A cancel keeps the application (and its loop) running.
    if (!theCUIKApp.HasExited() && theCUIKApp.Exit() == -2) return TRUE;
    exitRequested_ = 0;
    return FALSE;
}

BOOL CUIKWinApp::PreTranslateMessage(MSG* msg) {
    if (accelerators_ && mainFrame_ && mainFrame_->GetSafeHwnd() && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST && TranslateAccelerator(mainFrame_->GetSafeHwnd(), accelerators_, msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

BOOL CUIKWinApp::OnCmdMsg(UINT id, int code) {
    switch (id) {
    case ID_APP_EXIT:
        OnAppExit();
        return TRUE;
    case ID_APP_ABOUT:
        OnAppAbout();
        return TRUE;
    case ID_OPTIONS_TRACE_MODE:
        theCUIKApp.SetTraceMode(!theCUIKApp.IsTraceMode());
        return TRUE;
    default:
        return RunCommand(id) || CWinApp::OnCmdMsg(id, code);
    }
}

void CUIKWinApp::OnAppExit() { StopPlaying(); }

void CUIKWinApp::OnAppAbout() {
    AboutDialog about(mainFrame_);
    about.DoModal();
}

int CUIKWinApp::StopPlaying() {
    if (theCUIKApp.IsPlaying()) {
        SetPlayButtonCheck(FALSE);
        theCUIKApp.Pause();
    }
    exitRequested_ = 1;
    return 1;
}

// ---------------------------------------------------------------- main frame

int CUIKWinApp::GetScreenSize(int* width, int* height) {
    if (!width || !height) return 0;
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
    return 1;
}

namespace {

bool Usable(CWnd* w) { return w && ::IsWindow(w->GetSafeHwnd()); }

}  // namespace

int CUIKWinApp::MinimizeMainFrame() {
    mainFrameShown_ = 0;
    return Usable(mainFrame_) ? (mainFrame_->ShowWindow(SW_MINIMIZE) ? 1 : 0) : 0;
}

int CUIKWinApp::MaximizeMainFrame() {
    mainFrameShown_ = 1;
    if (!Usable(mainFrame_)) return 1;
    mainFrame_->ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    mainFrame_->ShowWindow(SW_HIDE);
    mainFrame_->ShowWindow(SW_SHOWMAXIMIZED);
    mainFrame_->ShowWindow(SW_SHOW);
    return 1;
}

int CUIKWinApp::RestoreMainFrame() {
    mainFrameShown_ = 1;
    if (!Usable(mainFrame_)) return 1;
    mainFrame_->ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
    mainFrame_->ShowWindow(SW_HIDE);
    mainFrame_->ShowWindow(SW_RESTORE);
    mainFrame_->ShowWindow(SW_SHOW);
    return 1;
}

int CUIKWinApp::IsMainFrameMinimized() { return Usable(mainFrame_) && mainFrame_->IsIconic() ? 1 : 0; }

int CUIKWinApp::SetMainFrameShown(int shown) {
    int previous = mainFrameShown_;
    mainFrameShown_ = shown;
    return previous;
}

int CUIKWinApp::GetMainFrameRect(RECT* rect) {
    if (!rect) return 0;
    *rect = RECT{0, 0, 0, 0};
    if (Usable(mainFrame_)) mainFrame_->GetWindowRect(rect);
    return 1;
}

int CUIKWinApp::GetMainFrameClientRect(RECT* rect) {
    if (!rect) return 0;
    *rect = RECT{0, 0, 0, 0};
    if (Usable(mainFrame_)) mainFrame_->GetClientRect(rect);
    return 1;
}

int CUIKWinApp::GetMainFrameSize(int* width, int* height) {
    if (!width || !height) return 0;
    RECT r;
    GetMainFrameRect(&r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return 1;
}

int CUIKWinApp::GetMainFrameTopLeft(POINT* point) {
    if (!point) return 0;
    RECT r;
    GetMainFrameRect(&r);
    *point = POINT{r.left, r.top};
    return 1;
}
