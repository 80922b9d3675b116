// The base of the panels that are dialog classes (key, script,
// synchronisation object, flags, structure, curve editor): the same order
// of checks as the plain panels, the shared handling for what a panel
// leaves, and the object deleting itself once its window is gone.
#pragma once

#include "PanelKit.h"
#include "mfc/afxwin.h"
#include "paramui/Module.h"

namespace paramui {

class PanelDialog : public CDialog {
public:
    explicit PanelDialog(UINT templateId) : CDialog(templateId) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
    // Enter and Escape stay in the panel; the host's dialog, not the panel,
    // decides what they close.
    void OnOK() override {}
    void OnCancel() override {}

    PanelRecord* Record() const { return GetPanelRecord(m_hWnd); }
    // Called once the window and its record exist, before the first PPM_LOAD.
    virtual void OnPanelMade() {}

protected:
    // The panel's own handling while its parameter exists; true when
    // handled, with *result as the answer.
    virtual bool PanelMessage(PanelRecord* record, QzParameterOut* own, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result) = 0;
    // Called once as the window is destroyed, after the record is freed.
    virtual void OnPanelDestroy() {}
};

// Makes a dialog-class panel of type T inside `parent` with its record;
// sends PPM_LOAD with the parameter when `load`. Null when the window is
// not made.
template <class T>
HWND MakeDialogPanel(QzParameterOut* parameter, HWND parent, int classFilter, bool load) {
    ModuleState state;
    T* panel = new T();
    if (!panel->Create(T::kTemplate, CWnd::FromHandle(parent))) {
        delete panel;
        return nullptr;
    }
    HWND h = panel->m_hWnd;
    StoreRecord(h, NewRecord(parameter, classFilter, false));
    panel->OnPanelMade();
    if (load) SendMessage(h, PPM_LOAD, 0, reinterpret_cast<LPARAM>(parameter));
    return h;
}

}  // namespace paramui
