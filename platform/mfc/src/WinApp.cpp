// The application and thread objects: the idle-driven message loop.
#include <string>

#include "sys/codepage.h"
#include "mfc/afxctl_bars.h"
#include "mfc/afxmenu.h"
#include "mfc/afxwnd.h"

namespace {

// Runs the program: AfxWinMain finds the CWinApp registered by its constructor, initialises it and
// enters Run, which alternates idle work with PumpMessage until WM_QUIT. Each message is offered
// to PreTranslateMessage before it is dispatched. g_app serves the whole process, while t_thread
// holds one current object per thread. CWinApp also keeps the arguments, passes profile access to
// m_profile and counts nested wait cursors. SetArguments must come before ParseCommandLine.
CWinApp* g_app = nullptr;
// The dialog colours the application chose: they go with it.
bool g_dialogColorsSet = false;
COLORREF g_dialogBack = 0;
COLORREF g_dialogText = 0;
// Null on a thread without its own CWinThread; AfxGetThread then answers with the application.
thread_local CWinThread* t_thread = nullptr;

}  // namespace

CWinThread::CWinThread() {
    m_nThreadID = 0;
    // The first object made on a thread becomes its current one; later ones do not displace it.
    if (!t_thread) t_thread = this;
}

CWinThread::~CWinThread() {
    if (t_thread == this) t_thread = nullptr;
}

// Returns TRUE when an object took the message, which must then not be dispatched.
BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    // Tool tips see the mouse before anyone handles it.
    CWnd::FilterToolTipMessage(msg);
    // From the window the message is for up to its top-level window, each
    // window object may take the message first.
    HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        // Only permanently attached objects are asked; windows without one are passed over on the
        // way up.
        if (w && w->PreTranslateMessage(msg)) return TRUE;
        // The walk ends at the main window or at the first window that is no child, so a popup's
        // owner is not asked here.
        if (h == stop || !(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    // Messages of other top-level windows (modeless popups) get the main
    // window's accelerators too.
    if (m_pMainWnd && m_pMainWnd->m_hWnd && ::IsWindow(m_pMainWnd->m_hWnd) &&
        (!msg->hwnd || ::GetAncestor(msg->hwnd, GA_ROOT) != m_pMainWnd->m_hWnd))
        return m_pMainWnd->PreTranslateMessage(msg);
    return FALSE;
}

// A return of TRUE asks for another call. Run passes 0 first, which does nothing here, and then 1,
// which deletes the wrappers and ends the idle phase. Pointers from FromHandle must therefore not
// be kept across messages.
BOOL CWinThread::OnIdle(LONG count) {
    if (count <= 0) return TRUE;
    // Temporary wrappers made while handling messages go once the queue is empty.
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    CImageList::DeleteTempMap();
    CMenu::DeleteTempMap();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg) {
    // Moves that did not move, paints and the caret's blinking do not restart idle work.
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        // A move counts as repeated only if both the message and the screen position match the
        // last one.
        if (msg->message == m_lastMoveMsg && msg->pt.x == m_lastMove.x && msg->pt.y == m_lastMove.y) return FALSE;
        m_lastMove = msg->pt;
        m_lastMoveMsg = msg->message;
        return TRUE;
    }
    return msg->message != WM_PAINT && msg->message != 0x0118;
}

BOOL CWinThread::PumpMessage() {
    // GetMessage returns zero for WM_QUIT and otherwise waits until a message arrives.
    if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) {
        PreTranslateMessage(&m_msgCur);  // WM_QUIT is seen, then the loop ends
        return FALSE;
    }
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run() {
    BOOL idle = TRUE;
    LONG count = 0;
    for (;;) {
        MSG peek;
        // Idle work runs only while the queue is empty; PM_NOREMOVE leaves the message for
        // PumpMessage. Once OnIdle returns FALSE, control moves on to the blocking read.
        while (idle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(count++)) idle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            // Uses m_msgCur, which PumpMessage has just filled. A message that counts restarts the
            // idle phase from 0.
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                count = 0;
            }
        } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance() {
    CWnd::DeleteTempMap();
    // The exit code is the value carried by WM_QUIT, or 0 when the loop did not end with that
    // message.
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

CWinApp::CWinApp(LPCSTR appName) : m_profile(appName ? appName : ""), m_appName(appName) {
    m_pszAppName = appName ? m_appName.GetString() : nullptr;
    m_pszProfileName = m_pszAppName;
    // Replaces any application and current thread object registered earlier, including what the
    // base constructor chose.
    g_app = this;
    t_thread = this;
}

// Sets up the names and profile without registering as the application, so AfxGetApp keeps its
// answer.
CWinApp::CWinApp(LibraryApp, LPCSTR appName) : m_profile(appName ? appName : ""), m_appName(appName) {
    m_pszAppName = appName ? m_appName.GetString() : nullptr;
    m_pszProfileName = m_pszAppName;
    // The thread object the base made current stays the program's.
    if (t_thread == this) t_thread = nullptr;
}

CWinApp::~CWinApp() {
    // An object that is not the registered application leaves the shared pointer and colours
    // alone.
    if (g_app != this) return;
    g_app = nullptr;
    g_dialogColorsSet = false;
    g_dialogBack = 0;
    g_dialogText = 0;
}

CWinApp* AfxGetApp() { return g_app; }

CWinThread* AfxGetThread() { return t_thread ? t_thread : g_app; }

CWnd* AfxGetMainWnd() {
    CWinThread* t = AfxGetThread();
    return t ? t->GetMainWnd() : nullptr;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app) app->SetArguments(argc, argv);
    return AfxWinMain();
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    // When initialisation declines, Run is skipped: a main window already made is destroyed and
    // ExitInstance supplies the result. No application at all gives -1.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

int AfxMessageBox(LPCSTR text, UINT type) {
    // The box belongs to the window the user works in: the active one (a
    // modal dialog over the main window), else the main window.
    HWND owner = ::GetActiveWindow();
    // A disabled window cannot serve as owner, for instance one that sits behind a modal dialog.
    if (!owner || !::IsWindowEnabled(owner)) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    CWinApp* app = AfxGetApp();
    return ::MessageBox(owner, text, app ? app->m_pszAppName : nullptr, type);
}

// ---------------------------------------------------------------- command line

void CCommandLineInfo::ParseParam(LPCSTR param, BOOL flag, BOOL) {
    // Flags are compared without regard to case, and unknown ones are ignored.
    if (flag) {
        CString f(param);
        if (f.CompareNoCase("embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (f.CompareNoCase("automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (f.CompareNoCase("unregister") == 0 || f.CompareNoCase("unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        }
        return;
    }
    // The first plain parameter becomes the file to open; later ones are dropped.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

void CWinApp::SetArguments(int argc, char** argv) {
    m_args.clear();
    m_argPointers.clear();
    for (int i = 0; i < argc; ++i) {
        std::string text = argv[i] ? argv[i] : "";
        // If the conversion fails, the original bytes are kept, so the argument count does not
        // change.
        if (!zsys::AnsiFromUtf8(text, &m_args.emplace_back())) m_args.back() = text;
    }
    // Pointers are taken only after the last string was added, because growing m_args could move
    // the strings. The closing null follows the argv convention.
    for (std::string& a : m_args) m_argPointers.push_back(a.data());
    m_argPointers.push_back(nullptr);
    m_argc = argc;
    m_argv = m_argPointers.data();
    std::string joined;
    // Leaves out the program name at index 0. No quotes are added, so an argument with spaces
    // cannot be told from two arguments here.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += m_args[static_cast<std::size_t>(i)];
    }
    m_cmdLine = joined.c_str();
    m_lpCmdLine = const_cast<LPSTR>(m_cmdLine.GetString());
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    // Only '-' starts a flag: here '/' starts absolute paths.
    for (int i = 1; i < m_argc; ++i) {
        LPCSTR a = m_argv[i] ? m_argv[i] : "";
        // A lone "-" is an ordinary parameter. For "-embedding" the dash is removed before
        // ParseParam sees it.
        BOOL flag = a[0] == '-' && a[1] != 0;
        info.ParseParam(flag ? a + 1 : a, flag, i == m_argc - 1);
    }
}

// ---------------------------------------------------------------- profile

void CWinApp::SetRegistryKey(LPCSTR company) {
    m_registryKey = company ? company : "";
    // An empty key is published as a null pointer. Otherwise the pointer refers to m_registryKey's
    // own text, so that member must not change without resetting it.
    m_pszRegistryKey = m_registryKey.IsEmpty() ? nullptr : m_registryKey.GetString();
    m_profile.SetRegistryKey(company);
}

void CWinApp::SetRegistryKey(UINT stringId) {
    CString company;
    // If the string cannot be loaded, company stays empty and the key is set to empty text.
    company.LoadString(stringId);
    SetRegistryKey(company.GetString());
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    return m_profile.GetProfileInt(section, entry, defaultValue);
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    return CString(m_profile.GetProfileString(section, entry, defaultValue));
}

BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes) {
    return m_profile.GetProfileBinary(section, entry, data, bytes);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    return m_profile.WriteProfileInt(section, entry, value);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    return m_profile.WriteProfileString(section, entry, value);
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, BYTE* data, UINT bytes) {
    return m_profile.WriteProfileBinary(section, entry, data, bytes);
}

HKEY CWinApp::GetAppRegistryKey() { return m_profile.GetAppRegistryKey(); }

HKEY CWinApp::GetSectionKey(LPCSTR section) { return m_profile.GetSectionKey(section); }

// Only stores the limit; no profile entry is read here.
void CWinApp::LoadStdProfileSettings(UINT maxRecent) { m_maxRecent = maxRecent; }

// ---------------------------------------------------------------- dialog colours, wait cursor

void CWinApp::SetDialogBkColor(COLORREF background, COLORREF text) {
    g_dialogColorsSet = true;
    g_dialogBack = background;
    g_dialogText = text;
}

// The return value says whether the colours were chosen. The outputs are written either way, as 0
// when nothing was set.
bool AfxGetDialogColors(COLORREF* background, COLORREF* text) {
    if (background) *background = g_dialogBack;
    if (text) *text = g_dialogText;
    return g_dialogColorsSet;
}

// A positive change enters a wait, a negative one leaves it, and zero shows the wait cursor again
// if a wait is running.
void CWinApp::DoWaitCursor(int change) {
    HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    if (change > 0) {
        // Only the outermost wait saves the cursor; nested ones just raise the count, so the wait
        // cursor is not saved as the one to restore.
        if (m_waitCount++ == 0) m_cursorBeforeWait = ::SetCursor(wait);
    } else if (change < 0) {
        // Surplus ends are ignored, so the count stays at or above zero. The cursor returns when
        // the last nested wait ends.
        if (m_waitCount > 0 && --m_waitCount == 0) {
            ::SetCursor(m_cursorBeforeWait ? m_cursorBeforeWait : ::LoadCursor(nullptr, IDC_ARROW));
            m_cursorBeforeWait = nullptr;
        }
    } else if (m_waitCount > 0) {
        ::SetCursor(wait);
    }
}

// Paired with the destructor, so the wait ends with the scope, also on an early return. Without an
// application nothing happens.
CWaitCursor::CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}

void CWaitCursor::Restore() {
    if (CWinApp* app = AfxGetApp()) app->RestoreWaitCursor();
}
