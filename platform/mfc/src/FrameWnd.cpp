// CFrameWnd: a top-level frame with its menu and accelerators, routing its
// commands on to the application.
#include "mfc/afxframe.h"
#include "mfc/afxresource.h"

// Builds a frame window from resources and passes its input on. LoadFrame collects title, icon and
// menu under one resource id, calls Create, and loads the accelerators once the window exists. Key
// messages are then matched against that table, and commands the frame does not handle go to the
// application. This rectangle marks default placement; Create recognises it by its left value
// alone.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Fills in a class only where the caller named none; LoadFrame brings its own, with the icon.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle) {
    HMENU menu = nullptr;
    if (menuName) {
        HINSTANCE inst = AfxFindResourceHandle(menuName, RT_MENU);
        menu = inst ? ::LoadMenuA(inst, menuName) : nullptr;
        // A menu that was asked for but cannot be loaded fails the call before any window is made.
        if (!menu) return FALSE;
    }
    // The default rectangle leaves the place and the size to the window system.
    bool byDefault = rect.left == CW_USEDEFAULT;
    int x = rect.left, y = rect.top;
    int w = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    int h = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(exStyle, className, title, style, x, y, w, h, parent ? parent->m_hWnd : nullptr, menu)) {
        // The object may have gone with a window refused during creation.
        if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
    LPCSTR id = MAKEINTRESOURCEA(static_cast<WORD>(resourceId));
    CString title;
    if (title.LoadString(resourceId)) {
        int nl = title.Find('\n');
        // Only the first line of the string is the title: "Editor\nText" has its break at 6 and
        // becomes "Editor".
        if (nl >= 0) title = title.Left(nl);
    }
    HINSTANCE iconModule = AfxFindResourceHandle(id, RT_GROUP_ICON);
    HICON icon = iconModule ? ::LoadIcon(iconModule, id) : nullptr;
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
    // Create fails on a missing menu, so the name is passed only if the resource exists.
    LPCSTR menu = AfxFindResourceHandle(id, RT_MENU) ? id : nullptr;
    if (!Create(cls, title.GetString(), style, rectDefault, parent, menu)) return FALSE;
    if (AfxFindResourceHandle(id, RT_ACCELERATOR)) LoadAccelTable(id);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
    if (!name) return FALSE;
    HINSTANCE inst = AfxFindResourceHandle(name, RT_ACCELERATOR);
    m_hAccelTable = ::LoadAccelerators(inst, name);
    return m_hAccelTable != nullptr;
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ::ShowWindow(m_hWnd, cmdShow < 0 ? SW_SHOW : cmdShow);
    ::BringWindowToTop(m_hWnd);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // A disabled frame, such as the owner of a running modal dialog, must not fire its shortcuts.
    if (!m_hAccelTable || !m_hWnd || !::IsWindowEnabled(m_hWnd)) return FALSE;
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code) {
    if (CWnd::OnCmdMsg(id, code)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code);
}

void CFrameWnd::OnNcDestroy() {
    CWinApp* app = AfxGetApp();
    // Destroying the main window posts WM_QUIT, which ends the message loop; other frames close
    // without that.
    if (app && app->m_pMainWnd == this) ::PostQuitMessage(0);
    CWnd::OnNcDestroy();
}
