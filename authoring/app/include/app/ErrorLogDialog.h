// ErrorLogDialog: the history of the status bar's message line. Every text
// printed on it (PrintStatus, the engine's console) is appended here, cut
// into lines, at most 501 lines deep; "Clear Log" empties it and "Hide Log"
// hides it. The status bar makes it at its own creation, modeless over its
// window, and shows it from its error-log button.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"

class CUIKEntityListCtrl;

class ErrorLogDialog : public CDialog, public CUIKErrorLogDialog {
public:
    static constexpr UINT IDD = 572;
    // The log list's control id.
    static constexpr UINT kListId = 1234;
    // Rows kept before a new one: the list never holds more than one more.
    static constexpr int kMaxRowsBeforeAdd = 500;

    explicit ErrorLogDialog(CWnd* parent);
    ~ErrorLogDialog() override;
    ErrorLogDialog(const ErrorLogDialog&) = delete;
    ErrorLogDialog& operator=(const ErrorLogDialog&) = delete;

    // The modeless window on its template, hidden, over the parent given at
    // construction; FALSE when it cannot be made.
    BOOL CreateLog();

    CWnd* GetWnd() override { return this; }
    // Appends the text's lines (cut at every line feed, the piece after the
    // last one included), dropping the oldest row while more than 500 are kept.
    void AddText(const char* text) override;
    // The same for each text in order, the list laid out and drawn once.
    void AddTexts(std::span<const std::string> texts) override;
    int GetLineLimit() override { return kMaxRowsBeforeAdd + 1; }

    void OnHideLog();
    // Deletes every row, then prints "Log Cleared" (level 0), which the log
    // then holds alone when it is the status bar's.
    void OnClearLog();

    CUIKEntityListCtrl* GetList() const { return list_; }
    int IsInitialized() const { return initialized_; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnDestroy() override;

private:
    void Layout();

    CWnd* parent_;
    CBitmapButton hide_;
    CBitmapButton clear_;
    CUIKEntityListCtrl* list_ = nullptr;
    int initialized_ = 0;
    // The lines of the texts being added, kept for the next batch's.
    std::vector<std::string_view> lines_;
};
