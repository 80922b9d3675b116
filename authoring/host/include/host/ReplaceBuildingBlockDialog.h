// ReplaceBuildingBlockDialog: whether a dropped behavior replaces an
// existing one. DoModal answers 1 Yes, 2 No (also Escape), 3 Apply to all.
#pragma once

#include "mfc/afxwin.h"

class ReplaceBuildingBlockDialog : public CDialog {
public:
    static constexpr UINT IDD = 637;
    static constexpr UINT kApplyToAllButton = 4;
    enum Answer { kYes = 1, kNo = 2, kApplyToAll = 3 };

    explicit ReplaceBuildingBlockDialog(CWnd* parent = nullptr);

    void SetMessage(const char* text) { message_ = text ? text : ""; }
    void SetApplyToAllText(const char* text) { applyToAll_ = text ? text : ""; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code) override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    CString message_;
    CString applyToAll_;
};
