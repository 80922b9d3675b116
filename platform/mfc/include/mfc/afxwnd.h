// Window classes of the class library: CWnd with virtual message handlers,
// message reflection to child controls, and the application and thread
// objects with their idle-driven message loop.
#pragma once

#include <string>
#include <vector>

#include "mfc/afxgdi.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"
#include "registry/profile.h"
#include "win/windows.h"

class CWnd;
class CScrollBar;  // a CWnd; its class comes with the controls
struct TOOLINFOA;  // the tool-tip record (win/commctrl_bars.h)
class CWinThread;
class CWinApp;
class CMenu;

// Reflected messages reach the child as WM_REFLECT_BASE + the message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// The notification code of a command from a menu or an accelerator (a
// button's BN_CLICKED has the same value).
constexpr int CN_COMMAND = 0;

class CCmdTarget : public CObject {
public:
    virtual ~CCmdTarget() = default;
    // Command routing: a class answers the command ids it handles (TRUE) and
    // passes the others to its base class, which passes them on along the
    // route (a dialog to its parent, a frame to the application). `code` is
    // the notification code (CN_COMMAND for menus and accelerators).
    virtual BOOL OnCmdMsg([[maybe_unused]] UINT id, [[maybe_unused]] int code) { return FALSE; }
};

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    explicit CWnd(HWND attach) { Attach(attach); }
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A window still attached when its object dies is destroyed with it.
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object attached to a window, or a temporary object that lives until
    // the message loop is next idle (DeleteTempMap).
    static CWnd* FromHandle(HWND hwnd);
    // The object attached to a window, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    static void DeleteTempMap();
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Routes the window's messages through this object.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation. A null class is the library's default window class.
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after the last message (WM_NCDESTROY); objects made with new delete themselves here.
    virtual void PostNcDestroy() {}

    // Message handling: WindowProc offers each message to OnWndMsg, which
    // calls the handler below; unhandled messages go to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // The default handling of the message being handled.
    LRESULT Default();

    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A child control's chance at what it sent its parent (WM_COMMAND,
    // WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM,
    // WM_CTLCOLOR*, WM_HSCROLL/WM_VSCROLL, WM_PARENTNOTIFY). TRUE: handled,
    // with *result as the parent's answer.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    // Reflected control colour (the answer to the parent's WM_CTLCOLOR*); null: not handled.
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    // Any other reflected message, as WM_REFLECT_BASE + message; FALSE: not handled.
    virtual BOOL OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Handlers; each default passes the message on to the default handling.
    virtual BOOL OnNcCreate(LPCREATESTRUCT cs);
    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnPaint();
    virtual void OnNcPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnWindowPosChanging(WINDOWPOS* pos);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnEnable(BOOL enable);
    virtual void OnClose();
    virtual void OnTimer(UINT_PTR id);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual BOOL OnNcActivate(BOOL active);
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    virtual void OnParentNotify(UINT message, LPARAM lParam);

    // Places for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // The window functions, for this window.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT pts, UINT count) const {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, pts, count);
    }
    void MapWindowPoints(CWnd* to, LPRECT r) const {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2);
    }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE) {
        ::InvalidateRgn(m_hWnd, rgn ? reinterpret_cast<HRGN>(rgn->GetSafeHandle()) : nullptr, erase);
    }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* rgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, r, rgn ? reinterpret_cast<HRGN>(rgn->GetSafeHandle()) : nullptr, flags);
    }
    BOOL GetUpdateRect(LPRECT r, BOOL erase = FALSE) { return ::GetUpdateRect(m_hWnd, r, erase); }
    void SetRedraw(BOOL redraw = TRUE) { ::SendMessage(m_hWnd, WM_SETREDRAW, redraw, 0); }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, wnd ? wnd->m_hWnd : nullptr); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessage(m_hWnd, msg, wParam, lParam);
    }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessage(m_hWnd, msg, wParam, lParam);
    }
    void SendMessageToDescendants(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, id)); }
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetWindow(m_hWnd, GW_CHILD)); }
    CWnd* ChildWindowFromPoint(POINT p, UINT flags = CWP_ALL) const {
        return FromHandle(::ChildWindowFromPointEx(m_hWnd, p, flags));
    }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    void SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
    int GetWindowText(LPSTR buf, int max) const { return ::GetWindowText(m_hWnd, buf, max); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    void SetFont(CFont* font, BOOL redraw = TRUE) {
        ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
    }
    CFont* GetFont() const {
        return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
    }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* FindWindow(LPCSTR className, LPCSTR windowName) {
        return FromHandle(::FindWindow(className, windowName));
    }
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    int ReleaseDC(CDC* dc);
    CDC* BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
    void EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }
    void ScrollWindow(int dx, int dy, LPCRECT scroll = nullptr, LPCRECT clip = nullptr) {
        ::ScrollWindow(m_hWnd, dx, dy, scroll, clip);
    }
    int ScrollWindowEx(int dx, int dy, LPCRECT scroll, LPCRECT clip, CRgn* update, LPRECT updateRect, UINT flags) {
        return ::ScrollWindowEx(m_hWnd, dx, dy, scroll, clip,
                                update ? reinterpret_cast<HRGN>(update->GetSafeHandle()) : nullptr, updateRect, flags);
    }
    // The window's menu bar (a temporary object unless one is attached to it).
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    void DragAcceptFiles(BOOL accept = TRUE);
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK) {
        return ::MessageBox(m_hWnd, text, caption, type);
    }

    // Scroll bars: the window's own (SB_HORZ, SB_VERT), or the scroll bar
    // control GetScrollBarCtrl names for that bar (null: the window's own).
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    // The highest position the thumb reaches (the maximum less the page).
    int GetScrollLimit(int bar);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
    // Shows or hides the bar (the control's, when there is one: enables or disables it).
    void EnableScrollBarCtrl(int bar, BOOL enable = TRUE);

    // Tool tips for the window's children and areas: while enabled, the mouse
    // messages the thread's loop takes for this window or its children are
    // shown to the thread's tool-tip control, which asks OnToolHitTest what
    // lies under the mouse and this window (TTN_NEEDTEXT) for the text.
    // FALSE when no tool-tip control could be made.
    BOOL EnableToolTips(BOOL enable = TRUE);
    // The tool at a client point: fills the record (window, id, flags, area,
    // text or LPSTR_TEXTCALLBACK) and answers its id, or -1 for none. By
    // default a visible child under the point is the tool, named by its handle.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* ti) const;
    // Shows one message the thread's loop took to the tool tips of the window
    // that enabled them (CWinThread::PreTranslateMessage calls it first).
    static void FilterToolTipMessage(MSG* msg);

protected:
    WNDPROC m_pfnSuper = nullptr;  // the procedure messages go on to by default

private:
    struct PlaceTag {};
    CWnd(PlaceTag, HWND place) : m_hWnd(place) {}
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend void AfxHookAttach(HWND, const CREATESTRUCT*, void*);
};

// The window procedure of every window attached to a CWnd.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A window class with these attributes, registered on first use; answers its name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    virtual BOOL InitInstance() { return TRUE; }
    // The message loop: idle work while the queue is empty, then messages
    // through PreTranslateMessage until WM_QUIT. Answers ExitInstance().
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle work; count starts at 0 after each message. TRUE asks for more.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual BOOL PumpMessage();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

private:
    POINT m_lastMove{-1, -1};
    UINT m_lastMoveMsg = 0;
};

// What the command line asks the application to do.
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    // Called for each argument: `flag` when it starts with '-' (the flag's
    // text without it), `last` for the last argument. The first argument
    // that is not a flag is the file to open.
    virtual void ParseParam(LPCSTR param, BOOL flag, BOOL last);
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    // The application object of a library loaded into another program's
    // process: it has its name and profile, but takes neither the process's
    // nor the thread's place (AfxGetApp and AfxGetThread stay the program's).
    struct LibraryApp {};
    CWinApp(LibraryApp, LPCSTR appName);
    ~CWinApp() override;
    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;  // the arguments after the program's name, joined by spaces
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszRegistryKey = nullptr;  // the company key once SetRegistryKey ran
    LPCSTR m_pszProfileName = nullptr;  // the application's key under it
    BOOL InitInstance() override { return TRUE; }

    // The application profile: settings under
    // HKEY_CURRENT_USER\Software\<company>\<application>\<section>.
    void SetRegistryKey(LPCSTR company);
    void SetRegistryKey(UINT stringId);  // the company name from a string resource
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, BYTE* data, UINT bytes);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR section);
    // How many recent files the profile keeps ("Recent File List").
    void LoadStdProfileSettings(UINT maxRecent = 4);
    UINT GetRecentFileCount() const { return m_maxRecent; }
    // Documents of the application open from the desktop; kept as a flag here.
    void EnableShellOpen() { m_shellOpen = TRUE; }
    BOOL IsShellOpenEnabled() const { return m_shellOpen; }
    void ParseCommandLine(CCommandLineInfo& info);
    // Dialogs, message boxes and their statics paint on `background` with
    // `text` from now on.
    void SetDialogBkColor(COLORREF background = RGB(192, 192, 192), COLORREF text = RGB(0, 0, 0));
    // The hourglass while long work runs; nested calls are counted.
    virtual void DoWaitCursor(int change);  // 1 begin, -1 end, 0 restore
    void BeginWaitCursor() { DoWaitCursor(1); }
    void EndWaitCursor() { DoWaitCursor(-1); }
    void RestoreWaitCursor() { DoWaitCursor(0); }

    // The program's arguments as given to AfxWinMain (argv[0] first), kept
    // in the program's code page: the machine gives them in UTF-8. An
    // argument the code page cannot hold stays as the machine gave it.
    void SetArguments(int argc, char** argv);
    int m_argc = 0;
    char** m_argv = nullptr;

private:
    std::vector<std::string> m_args;
    std::vector<char*> m_argPointers;
    RegistryProfile m_profile;
    CString m_appName;
    CString m_registryKey;
    CString m_cmdLine;
    UINT m_maxRecent = 0;
    BOOL m_shellOpen = FALSE;
    int m_waitCount = 0;
    HCURSOR m_cursorBeforeWait = nullptr;
};

// The hourglass for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
// Runs the application object: InitInstance, then the loop; answers the exit code.
int AfxWinMain();
// The same with the program's arguments, which ParseCommandLine reads.
int AfxWinMain(int argc, char** argv);
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);
// Controls of other components in dialogs need nothing here; kept for callers.
inline void AfxEnableControlContainer() {}
// The colours SetDialogBkColor chose; false while none was chosen.
bool AfxGetDialogColors(COLORREF* background, COLORREF* text);
