// CuikFileDialog: the save dialog of a selection ("Save Selection"), with a
// check box of its own below the standard controls: whether the saved
// scripts hide their representation in the schematic view.
#pragma once

#include "mfc/afxdlgs.h"
#include "mfc/afxwin.h"

class CuikFileDialog : public CFileDialog {
public:
    // The class's run-time name.
    static constexpr const char* kClassName = "CuikFileDialog";
    static constexpr UINT IDD = 709;

    CuikFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                   DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                   CWnd* parent = nullptr);

    // Kept: the dialog carries its run-time class name for a plug-in that asks
    // a file dialog which one it holds; no product code asks.
    virtual const char* GetRuntimeClassName() const { return kClassName; }
    // 1 when the box was checked as the dialog went away.
    int IsScriptHidingChecked() const { return hideScript_; }

    BOOL OnInitDialog() override;

protected:
    void OnDestroy() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    CButton check_;
    CStatic label_;
    int hideScript_ = 0;
};
