// The application and thread objects: the idle-driven message loop.
#include "mfc/afxwnd.h"

namespace {

CWinApp* g_app = nullptr;
thread_local CWinThread* t_thread = nullptr;

}  // namespace

CWinThread::CWinThread() {
    m_nThreadID = 0;
    if (!t_thread) t_thread = this;
}

CWinThread::~CWinThread() {
    if (t_thread == this) t_thread = nullptr;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    // From the window the message is for up to its top-level window, each
    // window object may take the message first.
    HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg)) return TRUE;
        if (h == stop || !(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG count) {
    if (count <= 0) return TRUE;
    // Temporary wrappers made while handling messages go once the queue is empty.
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg) {
    // Moves that did not move, paints and the caret's blinking do not restart idle work.
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        if (msg->message == m_lastMoveMsg && msg->pt.x == m_lastMove.x && msg->pt.y == m_lastMove.y) return FALSE;
        m_lastMove = msg->pt;
        m_lastMoveMsg = msg->message;
        return TRUE;
    }
    return msg->message != WM_PAINT && msg->message != 0x0118;
}

BOOL CWinThread::PumpMessage() {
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
        while (idle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(count++)) idle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                count = 0;
            }
        } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance() {
    CWnd::DeleteTempMap();
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

CWinApp::CWinApp(LPCSTR appName) : m_appName(appName) {
    m_pszAppName = appName ? m_appName.GetString() : nullptr;
    g_app = this;
    t_thread = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

CWinThread* AfxGetThread() { return t_thread ? t_thread : g_app; }

CWnd* AfxGetMainWnd() {
    CWinThread* t = AfxGetThread();
    return t ? t->GetMainWnd() : nullptr;
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

int AfxMessageBox(LPCSTR text, UINT type) {
    CWnd* main = AfxGetMainWnd();
    CWinApp* app = AfxGetApp();
    return ::MessageBox(main ? main->m_hWnd : nullptr, text, app ? app->m_pszAppName : nullptr, type);
}
