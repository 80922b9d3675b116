// The progress window of long file operations.
#include "host/ProgressDialog.h"

#include "host/Host.h"
#include "zelk_ids.h"

// Shows a modeless window with a bar and a line of text, and limits how often the bar is redrawn.
// Open creates the window, SetRange derives the smallest move worth drawing, StepIt and SetPos
// advance the count, and Close destroys the window. The count lives in position_, apart from the
// bar, so it can advance while no window exists. Since bar_ is attached in OnInitDialog, which
// runs inside Open, a range set earlier doesn't reach the control.
ProgressDialog::ProgressDialog(CWnd* parent) : CDialog(IDD, parent), parent_(parent) {}

ProgressDialog::~ProgressDialog() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL ProgressDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    bar_.SubclassDlgItem(IDC_PROGRESS_BAR, this);
    return TRUE;
}

int ProgressDialog::Open() {
    CWnd* frame = GetHost()->GetMainFrameWnd();
    CWnd* owner = frame ? frame : parent_;
    if (!CDialog::Create(IDD, owner)) return 0;
    CenterWindow();
    ShowWindow(SW_SHOW);
    return ::UpdateWindow(m_hWnd);
}

void ProgressDialog::SetText(CString text) {
    if (!m_hWnd) return;
    ::SetDlgItemText(m_hWnd, IDC_PROGRESS_TEXT, text);
    ShowWindow(SW_SHOW);
    UpdateWindow();
}

void ProgressDialog::SetRange(int min, int max) {
    if (bar_.GetSafeHwnd()) {
        bar_.SetRange32(min, max);
        if (!bar_.IsWindowVisible()) bar_.ShowWindow(SW_SHOW);
    }
    rangeSet_ = 1;
    rangeWidth_ = max - min;
    // A range of 0 to 1000 with divisor 100 gives 10; without a divisor it is 0.
    granularity_ = divisor_ ? rangeWidth_ / divisor_ : 0;
    position_ = min;
    max_ = max;
}

int ProgressDialog::SetStep(int step) {
    step_ = step;
    return bar_.GetSafeHwnd() ? bar_.SetStep(step) : 0;
}

void ProgressDialog::StepIt() {
    const int shown = bar_.GetSafeHwnd() ? bar_.GetPos() : 0;
    position_ += step_;
    // With granularity 10 and steps of 1 from 0, the bar first moves at 11. From max_ - 1 on it is
    // set regardless, so the end isn't held back.
    if ((position_ - shown > granularity_ || position_ >= max_ - 1) && bar_.GetSafeHwnd()) bar_.SetPos(position_);
}

int ProgressDialog::SetPos(int position) {
    // Backward moves and moves within the granularity change nothing, and the old position is
    // returned.
    if (position - position_ > granularity_) {
        if (bar_.GetSafeHwnd()) bar_.SetPos(position);
        position_ = position;
    }
    return position_;
}

int ProgressDialog::SyncPos() {
    position_ = bar_.GetSafeHwnd() ? bar_.GetPos() : position_;
    return position_;
}

void ProgressDialog::GetRange(int* lower, int* upper) {
    int lo = 0, hi = 0;
    if (bar_.GetSafeHwnd()) bar_.GetRange(lo, hi);
    if (lower) *lower = lo;
    if (upper) *upper = hi;
}

void ProgressDialog::SetGranularityDivisor(int divisor) {
    divisor_ = divisor;
    if (rangeWidth_ && divisor) granularity_ = rangeWidth_ / divisor;
}

void ProgressDialog::Close() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
}
