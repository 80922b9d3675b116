/*
 * Routes the messages of a dialog-class panel: first to the panel's own handler while its
 * parameter exists, then to CommonPanelProc, then to CDialog.
 */
#include "PanelDialog.h"

#include "Qz2/QzParameter.h"

namespace paramui {

namespace {
bool IsColourMessage(UINT m) { return m == WM_CTLCOLOR || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC); }
}  // namespace

LRESULT PanelDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    ModuleState state;
    PanelRecord* record = GetPanelRecord(m_hWnd);
    if (!record) return CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_DESTROY) {
        // Freed before the hook runs, so Record() is null inside OnPanelDestroy, and later
        // messages go straight to CDialog.
        FreeRecord(m_hWnd);
        OnPanelDestroy();
        return CDialog::WindowProc(message, wParam, lParam);
    }
    if (QzParameterOut* own = OwnParameter(record)) {
        LRESULT result = 0;
        if (PanelMessage(record, own, message, wParam, lParam, &result)) return result;
    }
    LRESULT common = CommonPanelProc(m_hWnd, message, wParam, lParam);
    // A zero answer means the host gave no brush.
    if (IsColourMessage(message) && common) return common;
    return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace paramui
