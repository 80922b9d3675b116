// Dialogs of the class library: CDialog over the window system's dialogs
// (modal with its own loop, modeless, from resources or templates in
// memory), dialog data exchange and validation (DDX_*, DDV_*), and the
// command routing of a dialog: its own handlers, then its parent, then the
// application.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/afxwnd.h"
#include "win/windows.h"

class CDialog;

// Thrown by CDataExchange::Fail and caught by UpdateData: a field failed
// its exchange or validation (the user was told, the field has the focus).
class CUserException {};

// One exchange between a dialog's controls and its data members.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);
    BOOL m_bSaveAndValidate;  // TRUE: controls to members (and validation)
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;  // the control the last exchange used
    BOOL m_bEditLastControl = FALSE;   // ... and whether it is an edit

    // The dialog's control with this id (null when there is none), remembered
    // as the one a failure gives the focus to.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Gives the focus to the last prepared control (selecting an edit's text)
    // and throws CUserException.
    [[noreturn]] void Fail();
};

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Modeless: the dialog's window is made now (shown when its template
    // says WS_VISIBLE). A popup's owner is `parent`, else the main window.
    using CWnd::Create;
    virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);
    // Modal from a template in memory (DoModal then uses it).
    BOOL InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);

    // Runs the dialog in its own modal loop and answers the value given to
    // EndDialog (-1 when it could not be made or WM_QUIT ended it). The owner
    // (the parent's top-level window, or the active popup of a modal dialog
    // that already runs over it) is disabled meanwhile; messages go through the thread's
    // PreTranslateMessage (and so the dialog manager), no idle work runs, and
    // the thread's modal script drives the loop (WinModalKind::Dialog).
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    // WM_INITDIALOG: UpdateData(FALSE); TRUE gives the first tab stop the focus.
    virtual BOOL OnInitDialog();
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    // IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    // FALSE when a field failed (the dialog stays, the field has the focus).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;

    // The dialog manager takes the keyboard messages of the dialog and its controls.
    BOOL PreTranslateMessage(MSG* msg) override;
    // IDOK and IDCANCEL; then commands (not notifications, nor ids from
    // 0xF000 up) go on to the parent window and then the application.
    BOOL OnCmdMsg(UINT id, int code) override;

    LPCSTR m_lpszTemplateName = nullptr;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    INT_PTR m_nModalResult = -1;

private:
    BOOL CreateFrom(HINSTANCE instance, LPCSTR name, LPCDLGTEMPLATE dialogTemplate, HWND parent);
    HWND OwnerForModal() const;
    // After WM_INITDIALOG (`before`: the window's rectangle before it).
    void PlaceUnplaced(const RECT& before);
    friend INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    CString m_templateName;  // keeps a named template's name alive
    bool m_inModal = false;
    bool m_endModal = false;
    HWND m_disabledOwner = nullptr;
};

// The window procedure's partner for every CDialog: WM_INITDIALOG reaches OnInitDialog.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog colours of CWinApp::SetDialogBkColor for a WM_CTLCOLOR* that
// `wnd` receives: dialogs, their statics and message boxes; null when no
// colours were chosen or the request is for something else.
HBRUSH AfxDialogCtlColor(CWnd* wnd, HDC dc, UINT ctlColor);

// ---------------------------------------------------------------- data exchange
// Edit texts and numbers. Reading a number that is not one, or does not fit,
// tells the user and fails. (DWORD is UINT here and LONG is int.)
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, unsigned long& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// Binds a control to its object (subclassing it) the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// A combo box's text: the edit's, or the selected item's for a drop-down
// list; written by selecting the item that starts with it (else the edit).
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts at `id`, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);

// Validation after the exchange of the same field: out of range tells the
// user and fails (focus on the field). On loading, DDV_MaxChars limits the edit.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
