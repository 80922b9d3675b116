// The common dialogs of the class library: CFileDialog over the window
// system's open and save dialogs.
#pragma once

#include <string>
#include <vector>

#include "mfc/afxcoll.h"
#include "mfc/afxdlg.h"
#include "mfc/afxstr.h"
#include "win/commdlg.h"
#include "win/dlgs.h"

// A dialog the window system runs itself; the object stands for the part an
// application adds to it.
class CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* parent) { m_pParentWnd = parent; }
};

// The open or save dialog. Filters are written "Label|patterns|...|" (the
// bars become the NULs the window system reads). The dialog is of the
// explorer kind: an application may add a child template of its own
// (OFN_ENABLETEMPLATE with m_ofn.lpTemplateName), placed by its static 1119
// (stc32). While the dialog runs the object is attached to that child (an
// empty one when no template is given), so OnInitDialog, data exchange and
// the object's message handlers work there and GetParent() is the file
// dialog itself.
class CFileDialog : public CCommonDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);

    // The record given to the window system. An application may change it
    // before DoModal (title, initial folder, flags, its own file buffer for
    // a multi-selection); the hook is the object's own.
    OPENFILENAMEA m_ofn{};
    BOOL m_bOpenFileDialog;

    // Runs the dialog: IDOK or IDCANCEL (also after a failure, whose code
    // CommDlgExtendedError then answers).
    INT_PTR DoModal() override;

    // The choice, after DoModal; while the dialog runs, what its name field makes.
    CString GetPathName() const;
    CString GetFileName() const;   // with its extension
    CString GetFileExt() const;    // without the dot
    CString GetFileTitle() const;  // without the extension
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
    // The chosen files one after the other: the start, then each call gives
    // one full path and moves on (null after the last).
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // While the dialog runs: a control of the file dialog changed or hidden,
    // and the default extension a typed name gets.
    void SetControlText(int id, LPCSTR text);
    void HideControl(int id);
    void SetDefExt(LPCSTR ext);

    // WM_INITDIALOG of the child: UpdateData(FALSE).
    BOOL OnInitDialog() override;

protected:
    // The notifications of the file dialog.
    virtual void OnInitDone() {}
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}
    virtual void OnTypeChange() {}
    // Before a name is taken: TRUE refuses it (the dialog stays open). The
    // child's controls were read into the members (UpdateData) just before.
    virtual BOOL OnFileNameOK() { return FALSE; }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The buttons of the file dialog are its own; the child's commands take
    // the usual way.
    void OnOK() override {}
    void OnCancel() override {}

    std::string m_strFilter;  // the filter list with its bars made NULs
    std::vector<char> m_szFileName = std::vector<char>(260, '\0');
    std::vector<char> m_szFileTitle = std::vector<char>(260, '\0');

private:
    CString m_strDefExt;
    friend UINT_PTR AfxFileDialogHook(HWND, UINT, WPARAM, LPARAM);
};

UINT_PTR AfxFileDialogHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
