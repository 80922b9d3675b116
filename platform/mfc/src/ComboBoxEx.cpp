// CComboBoxEx: the extended combo box's messages behind the class library's members.
#include "mfc/afxctl_tree.h"

namespace {

// A child's own object when the program attached one, else a temporary one.
template <class T>
T* ObjectOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (auto* own = dynamic_cast<T*>(CWnd::FromHandlePermanent(hwnd))) return own;
    return reinterpret_cast<T*>(CWnd::FromHandle(hwnd));
}

}  // namespace

BOOL CComboBoxEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_COMBOBOXEX, nullptr, style, rect, parent, id);
}

CComboBox* CComboBoxEx::GetComboBoxCtrl() {
    return ObjectOf<CComboBox>(reinterpret_cast<HWND>(::SendMessage(m_hWnd, CBEM_GETCOMBOCONTROL, 0, 0)));
}

CEdit* CComboBoxEx::GetEditCtrl() {
    return ObjectOf<CEdit>(reinterpret_cast<HWND>(::SendMessage(m_hWnd, CBEM_GETEDITCONTROL, 0, 0)));
}
