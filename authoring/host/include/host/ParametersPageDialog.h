// ParametersPageDialog: the page of the behavior parameters dialog that
// holds its input-parameter rows, made modeless inside that dialog's scroll
// window. Enter and Escape typed in a row go to the parameters dialog (the
// page's grandparent), not to the page.
#pragma once

#include "mfc/afxwin.h"

class ParametersPageDialog : public CDialog {
public:
    static constexpr UINT IDD = 626;
    // Passed on to the parent and answered 0.
    static constexpr UINT kParentMessage = 1233;

    explicit ParametersPageDialog(CWnd* parent = nullptr);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
};
