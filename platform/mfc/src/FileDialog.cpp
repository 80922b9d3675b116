// CFileDialog: the window system's open and save dialogs, with the object
// attached to the child dialog an application adds to them.
#include <algorithm>
#include <cstring>
#include <string>

#include "mfc/afxdlgs.h"
#include "mfc/afxresource.h"

namespace {

// The file dialog the calling thread is running (its hook finds the object here).
thread_local CFileDialog* t_running = nullptr;

// What the file dialog answers to a CDM_* request for text.
CString AskDialog(HWND child, UINT request) {
    HWND dlg = child ? ::GetParent(child) : nullptr;
    if (!dlg) return CString();
    LRESULT needed = ::SendMessage(dlg, request, 0, 0);
    if (needed <= 0) return CString();
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    ::SendMessage(dlg, request, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    return CString(text.c_str());
}

}  // namespace

UINT_PTR AfxFileDialogHook(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    CFileDialog* self = t_running;
    if (!self || self->m_hWnd) return TRUE;
    // The object takes the child's messages from now on; what it leaves goes
    // on to the child's own dialog procedure (and so back to this hook).
    self->SubclassWindow(hwnd);
    return static_cast<UINT_PTR>(self->OnInitDialog());
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog) {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_szFileName.size());
    m_ofn.lpstrFileTitle = m_szFileTitle.data();
    m_ofn.nMaxFileTitle = static_cast<DWORD>(m_szFileTitle.size());
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpfnHook = AfxFileDialogHook;
    if (defExt) {
        m_strDefExt = defExt;
        m_ofn.lpstrDefExt = m_strDefExt.GetString();
    }
    if (fileName) {
        size_t n = std::min(std::strlen(fileName), m_szFileName.size() - 1);
        std::memcpy(m_szFileName.data(), fileName, n);
        m_szFileName[n] = '\0';
    }
    if (filter) {
        m_strFilter = filter;
        std::replace(m_strFilter.begin(), m_strFilter.end(), '|', '\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

INT_PTR CFileDialog::DoModal() {
    if (m_hWnd) return IDCANCEL;
    m_ofn.Flags |= OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = AfxFileDialogHook;
    if (!m_ofn.hwndOwner) {
        CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
        if (owner && ::IsWindow(owner->m_hWnd)) m_ofn.hwndOwner = owner->m_hWnd;
    }
    // A template by name may live in any module the library searches.
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && !(m_ofn.Flags & OFN_ENABLETEMPLATEHANDLE) && m_ofn.lpTemplateName &&
        !::FindResource(m_ofn.hInstance, m_ofn.lpTemplateName, RT_DIALOG)) {
        if (HINSTANCE found = AfxFindResourceHandle(m_ofn.lpTemplateName, RT_DIALOG)) m_ofn.hInstance = found;
    }
    CFileDialog* outer = t_running;
    t_running = this;
    BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    t_running = outer;
    // The child went with the dialog; an object still holding it lets go.
    if (m_hWnd) Detach();
    return chosen ? IDOK : IDCANCEL;
}

BOOL CFileDialog::OnInitDialog() { return CCommonDialog::OnInitDialog(); }

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* n = reinterpret_cast<OFNOTIFYA*>(lParam);
    if (!n || !m_hWnd || n->hdr.hwndFrom != ::GetParent(m_hWnd)) return CCommonDialog::OnNotify(wParam, lParam, result);
    LRESULT answer = 0;
    switch (n->hdr.code) {
    case CDN_INITDONE:
        OnInitDone();
        break;
    case CDN_SELCHANGE:
        OnFileNameChange();
        break;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        break;
    case CDN_TYPECHANGE:
        OnTypeChange();
        break;
    case CDN_FILEOK:
        // The child's fields are read first; one that fails keeps the dialog open.
        answer = (!UpdateData(TRUE) || OnFileNameOK()) ? 1 : 0;
        ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, answer);
        break;
    default:
        return CCommonDialog::OnNotify(wParam, lParam, result);
    }
    if (result) *result = answer;
    return TRUE;
}

CString CFileDialog::GetPathName() const {
    if (m_hWnd) return AskDialog(m_hWnd, CDM_GETFILEPATH);
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    if (m_hWnd) return AskDialog(m_hWnd, CDM_GETSPEC);
    if (!m_ofn.lpstrFile || !*m_ofn.lpstrFile || m_ofn.nFileOffset >= m_ofn.nMaxFile) return CString();
    return CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
}

CString CFileDialog::GetFileExt() const {
    std::string name(GetFileName().GetString());
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
    std::string name(GetFileName().GetString());
    return CString(name.substr(0, name.find_last_of('.')));
}

CString CFileDialog::GetFolderPath() const {
    if (m_hWnd) return AskDialog(m_hWnd, CDM_GETFOLDERPATH);
    if (!m_ofn.lpstrFile || !*m_ofn.lpstrFile) return CString();
    std::string first(m_ofn.lpstrFile);
    // Several files: the folder comes first; one file: its path.
    if (m_ofn.nFileOffset == first.size() + 1) return CString(first);
    size_t slash = first.find_last_of('/');
    if (slash == std::string::npos) return CString();
    return CString(slash == 0 ? std::string("/") : first.substr(0, slash));
}

POSITION CFileDialog::GetStartPosition() const {
    if (!m_ofn.lpstrFile || !*m_ofn.lpstrFile) return nullptr;
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const char* at = reinterpret_cast<const char*>(pos);
    const char* file = m_ofn.lpstrFile;
    if (!at || !file) {
        pos = nullptr;
        return CString();
    }
    if (at == file) {
        // One path, unless the folder is followed by names.
        const char* after = file + std::strlen(file) + 1;
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || !*after) {
            pos = nullptr;
            return CString(file);
        }
        at = after;
    }
    const char* next = at + std::strlen(at) + 1;
    pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    std::string folder(file);
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return CString(folder + at);
}

void CFileDialog::SetControlText(int id, LPCSTR text) {
    if (m_hWnd)
        ::SendMessage(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text));
}

void CFileDialog::HideControl(int id) {
    if (m_hWnd) ::SendMessage(::GetParent(m_hWnd), CDM_HIDECONTROL, static_cast<WPARAM>(id), 0);
}

void CFileDialog::SetDefExt(LPCSTR ext) {
    if (m_hWnd) ::SendMessage(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(ext));
}
