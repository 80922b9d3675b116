// CDialog: dialogs made through the window system and attached to their
// object, the modal loop of the class library, command routing and the
// application's dialog colours.
#include <strings.h>

#include "mfc/afxdlg.h"
#include "mfc/afxframe.h"
#include "mfc/afxresource.h"
#include "win/winmodal.h"

// Attaches the next window the thread makes to a CWnd (Wnd.cpp).
void AfxHookAttach(HWND hwnd, const CREATESTRUCT* cs, void* context);

namespace {

bool IsDialogWindow(const CWnd* w) {
    if (!w || !w->m_hWnd) return false;
    if (dynamic_cast<const CDialog*>(w)) return true;
    char cls[16] = {};
    return ::GetClassName(w->m_hWnd, cls, sizeof cls) && strcasecmp(cls, "#32770") == 0;
}

// A window object whose own command routing reaches the application.
bool RoutesToApplication(const CWnd* w) {
    return dynamic_cast<const CFrameWnd*>(w) != nullptr || dynamic_cast<const CDialog*>(w) != nullptr;
}

// The thread's pre-translation, or (without a thread object) the walk from
// the message's window up to its top-level window.
BOOL PreTranslate(MSG* msg) {
    if (CWinThread* t = AfxGetThread()) return t->PreTranslateMessage(msg);
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg)) return TRUE;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

}  // namespace

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    if (!dlg) return TRUE;
    RECT before;
    ::GetWindowRect(hwnd, &before);
    const BOOL focus = dlg->OnInitDialog();
    if (::IsWindow(hwnd)) dlg->PlaceUnplaced(before);
    return focus;
}

void CDialog::PlaceUnplaced(const RECT& before) {
    // A modal popup whose template gives no place of its own (no centring,
    // no screen position) and that did not move itself while it started
    // opens centred on its owner: at its template's corner of the owner it
    // would lie over the main window's menu bar.
    const DWORD style = GetStyle();
    if (!m_inModal || (style & WS_CHILD) || (style & (DS_ABSALIGN | DS_CENTER | DS_CENTERMOUSE))) return;
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    if (now.left == before.left && now.top == before.top) CenterWindow();
}

HBRUSH AfxDialogCtlColor(CWnd* wnd, HDC dc, UINT ctlColor) {
    COLORREF back, text;
    if (!dc || !AfxGetDialogColors(&back, &text)) return nullptr;
    bool applies =
        ctlColor == CTLCOLOR_DLG || ctlColor == CTLCOLOR_MSGBOX || (ctlColor == CTLCOLOR_STATIC && IsDialogWindow(wnd));
    if (!applies) return nullptr;
    static COLORREF brushColour = 0;
    static HBRUSH brush = nullptr;
    if (!brush || brushColour != back) {
        if (brush) ::DeleteObject(brush);
        brush = ::CreateSolidBrush(back);
        brushColour = back;
    }
    ::SetBkColor(dc, back);
    ::SetTextColor(dc, text);
    return brush;
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_pParentWnd(parent) {
    if (IS_INTRESOURCE(templateName)) {
        m_lpszTemplateName = templateName;
    } else {
        m_templateName = templateName;
        m_lpszTemplateName = m_templateName.GetString();
    }
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(static_cast<WORD>(templateId))), m_pParentWnd(parent) {}

BOOL CDialog::CreateFrom(HINSTANCE instance, LPCSTR name, LPCDLGTEMPLATE dialogTemplate, HWND parent) {
    if (m_hWnd) return FALSE;
    ::WinSetCreateHook(AfxHookAttach, this);
    HWND h = dialogTemplate ? ::CreateDialogIndirectParamA(instance, dialogTemplate, parent, AfxDlgProc, 0)
                            : ::CreateDialogParamA(instance, name, parent, AfxDlgProc, 0);
    // A template that made no window must not leave the hook for the next one.
    ::WinSetCreateHook(nullptr, nullptr);
    if (!h) {
        if (m_hWnd) Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    if (!templateName) return FALSE;
    if (!IS_INTRESOURCE(templateName)) {
        m_templateName = templateName;
        templateName = m_templateName.GetString();
    }
    m_lpszTemplateName = templateName;
    if (parent) m_pParentWnd = parent;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HINSTANCE inst = AfxFindResourceHandle(templateName, RT_DIALOG);
    return CreateFrom(inst ? inst : AfxGetResourceHandle(), templateName, nullptr, owner ? owner->m_hWnd : nullptr);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    return Create(MAKEINTRESOURCEA(static_cast<WORD>(templateId)), parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent) {
    if (!dialogTemplate) return FALSE;
    if (parent) m_pParentWnd = parent;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateFrom(AfxGetResourceHandle(), nullptr, dialogTemplate, owner ? owner->m_hWnd : nullptr);
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent) {
    if (!dialogTemplate) return FALSE;
    m_lpDialogTemplate = dialogTemplate;
    if (parent) m_pParentWnd = parent;
    return TRUE;
}

HWND CDialog::OwnerForModal() const {
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND h = parent ? parent->m_hWnd : nullptr;
    if (!h || !::IsWindow(h)) return nullptr;
    HWND root = ::GetAncestor(h, GA_ROOT);
    // A modal dialog already runs over that window: the new one belongs to
    // the popup the user works in, which it disables in turn.
    if (!::IsWindowEnabled(root)) {
        HWND active = ::GetActiveWindow();
        if (active && active != root && ::IsWindowEnabled(active)) {
            for (HWND o = ::GetWindow(active, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
                if (o == root) return active;
        }
    }
    return root;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd || (!m_lpDialogTemplate && !m_lpszTemplateName)) return -1;
    HWND owner = OwnerForModal();
    // Modal already while it is made: OnInitDialog may end it at once.
    m_nModalResult = -1;
    m_inModal = true;
    m_endModal = false;
    m_disabledOwner = nullptr;
    BOOL made;
    if (m_lpDialogTemplate) {
        made = CreateFrom(AfxGetResourceHandle(), nullptr, m_lpDialogTemplate, owner);
    } else {
        HINSTANCE inst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
        made = CreateFrom(inst ? inst : AfxGetResourceHandle(), m_lpszTemplateName, nullptr, owner);
    }
    if (!made) {
        m_inModal = false;
        return -1;
    }
    if (owner && !m_endModal && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_disabledOwner = owner;
    }
    if (m_hWnd && !m_endModal) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        if (m_hWnd) ::UpdateWindow(m_hWnd);
    }
    HWND self = m_hWnd;
    if (self && !m_endModal) {
        LONG_PTR idle = (GetStyle() & DS_NOIDLEMSG) ? -1 : static_cast<LONG_PTR>(MSGF_DIALOGBOX);
        WinModalLoop loop(WinModalKind::Dialog, self, owner, idle);
        while (!m_endModal && m_hWnd == self && ::IsWindow(self)) {
            MSG msg;
            int got = loop.GetMessage(&msg);
            if (got == 0) {
                // WM_QUIT ends the dialog; the loop outside sees it again.
                m_nModalResult = -1;
                break;
            }
            if (got < 0) {
                // The script gave up: the dialog ends as Escape would end it.
                if (!m_endModal && m_hWnd == self)
                    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                reinterpret_cast<LPARAM>(::GetDlgItem(self, IDCANCEL)));
                if (!m_endModal && m_hWnd == self) EndDialog(IDCANCEL);
                break;
            }
            if (!PreTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
    m_inModal = false;
    if (m_disabledOwner && ::IsWindow(m_disabledOwner)) ::EnableWindow(m_disabledOwner, TRUE);
    m_disabledOwner = nullptr;
    if (m_hWnd) DestroyWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (!m_hWnd) return;
    if (m_inModal) {
        m_endModal = true;
        // The owner takes the activation back as the dialog goes.
        if (m_disabledOwner && ::IsWindow(m_disabledOwner)) ::EnableWindow(m_disabledOwner, TRUE);
        m_disabledOwner = nullptr;
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    } else {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control && control->m_hWnd)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}
void CDialog::SetDefID(UINT id) { ::SendMessage(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    return ::IsDialogMessage(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT id, int code) {
    if (code == CN_COMMAND) {
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    if (CWnd::OnCmdMsg(id, code)) return TRUE;
    // Only commands travel on, and not the system's own ids.
    if (code != CN_COMMAND || id >= 0xF000 || !m_hWnd) return FALSE;
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (parent && parent->OnCmdMsg(id, code)) return TRUE;
    if (parent && RoutesToApplication(parent)) return FALSE;  // it asked the application already
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code);
}
