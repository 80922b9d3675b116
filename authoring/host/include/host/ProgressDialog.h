// ProgressDialog: a caption text over a progress bar during a long file
// operation (load, import, merge, export, save). It lives on the stack of
// the command that shows it: constructed, opened, fed, closed. The bar is
// moved only when the work has gone a granularity (the range over a divisor,
// 50 unless changed) beyond it, so that it redraws about 50 times over the
// range whatever the number of steps.
#pragma once

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"

class ProgressDialog : public CDialog {
public:
    static constexpr UINT IDD = 525;
    static constexpr int kDefaultDivisor = 50;

    explicit ProgressDialog(CWnd* parent);
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Makes the modeless window over the application's main window (else the
    // parent), centres, shows and paints it: the last call's result, 0 when
    // the window cannot be made (the other calls then show nothing).
    int Open();
    // The caption text, shown and painted at once.
    void SetText(CString text);
    // The bar's range, shown if hidden; the kept position starts at min.
    void SetRange(int min, int max);
    // The step of StepIt; answers the bar's previous step.
    int SetStep(int step);
    // Adds the step to the kept position and moves the bar when it has gone
    // more than the granularity beyond it, or reached max - 1.
    void StepIt();
    // Moves the bar and keeps the position when it is more than the
    // granularity beyond the kept one; answers the kept position.
    int SetPos(int position);
    // Keeps the bar's position and answers it.
    // Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
    int SyncPos();
    void GetRange(int* lower, int* upper);
    // The granularity becomes the range's width over the divisor.
    // Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
    void SetGranularityDivisor(int divisor);
    void Close();

    int IsRangeSet() const { return rangeSet_; }
    // What the dialog keeps, for the tests that check the granularity and
    // the bar; no product code needs them.
    int GetGranularity() const { return granularity_; }
    int GetKeptPosition() const { return position_; }
    CProgressCtrl& GetBar() { return bar_; }

protected:
    BOOL OnInitDialog() override;

private:
    CWnd* parent_;
    int rangeSet_ = 0;
    int rangeWidth_ = 0;
    int granularity_ = 0;
    int divisor_ = kDefaultDivisor;
    int step_ = 0;
    int position_ = 0;
    int max_ = 0;
    CProgressCtrl bar_;
};
