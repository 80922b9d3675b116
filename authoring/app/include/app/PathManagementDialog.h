// PathManagementDialog: the "Path Management" dialog. Its controls are
// bound but hold nothing yet: OK and Cancel end it.
#pragma once

#include "mfc/afxwin.h"
#include "uikit/UIKButton.h"

class PathManagementDialog : public CDialog {
public:
    static constexpr UINT IDD = 703;

    explicit PathManagementDialog(CWnd* parent = nullptr);

    CComboBox& GetCombo() { return combo_; }
    CEdit& GetEdit() { return edit_; }
    CUIKWinButton& GetRemoveButton(int index) { return remove_[index]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    CUIKWinButton ok_;
    CUIKWinButton cancel_;
    CUIKWinButton remove_[4];
    CComboBox combo_;
    CEdit edit_;
};
