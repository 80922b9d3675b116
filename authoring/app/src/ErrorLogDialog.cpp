// The error log: the status line's history in a list of at most 501 rows.
#include "app/ErrorLogDialog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/DialogFrame.h"
#include "uikit/UIKEntityListCtrl.h"
#include "zelk_ids.h"

ErrorLogDialog::ErrorLogDialog(CWnd* parent) : CDialog(IDD, parent), parent_(parent) {}

ErrorLogDialog::~ErrorLogDialog() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
    delete list_;
    list_ = nullptr;
}

BOOL ErrorLogDialog::CreateLog() { return CDialog::Create(IDD, parent_); }

BOOL ErrorLogDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    hide_.LoadBitmaps(IDB_HIDE_LOG_UP, IDB_HIDE_LOG_DOWN);
    hide_.SubclassDlgItem(IDC_HIDE_LOG, this);
    hide_.SizeToContent();
    clear_.LoadBitmaps(IDB_CLEAR_LOG_UP, IDB_CLEAR_LOG_DOWN);
    clear_.SubclassDlgItem(IDC_CLEAR_LOG, this);
    clear_.SizeToContent();

    list_ = new CUIKEntityListCtrl;
    CRect client;
    GetClientRect(&client);
    if (list_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, client.right - 10, client.bottom - 40), this,
                      kListId)) {
        list_->SetWindowText("Log");
        list_->SetFont(GetUIFont(0), TRUE);
        list_->SetRowHeight(14);
    }
    Layout();
    initialized_ = 1;
    return TRUE;
}

void ErrorLogDialog::Layout() {
    CRect client;
    GetClientRect(&client);
    if (list_ && list_->GetSafeHwnd()) list_->MoveWindow(10, 10, client.Width() - 20, client.Height() - 50, TRUE);
    if (clear_.GetSafeHwnd()) {
        CRect r;
        clear_.GetWindowRect(&r);
        clear_.MoveWindow(40, client.bottom - 10 - r.Height(), r.Width(), r.Height(), TRUE);
    }
    if (hide_.GetSafeHwnd()) {
        CRect r;
        hide_.GetWindowRect(&r);
        hide_.MoveWindow(client.right - 40 - r.Width(), client.bottom - 10 - r.Height(), r.Width(), r.Height(), TRUE);
    }
}

void ErrorLogDialog::AddText(const char* text) {
    if (!text || !list_ || !list_->GetSafeHwnd()) return;
    // A hidden log is drawn when it is shown: rows drawn on the way would be
    // drawn for nobody, each line of a long run of lines again.
    const BOOL shown = ::IsWindowVisible(list_->GetSafeHwnd());
    const char* piece = text;
    for (;;) {
        const char* end = std::strchr(piece, '\n');
        std::string line(piece, end ? static_cast<size_t>(end - piece) : std::strlen(piece));
        if (list_->GetRowCount() > kMaxRowsBeforeAdd) list_->DeleteRowAt(0, shown);
        list_->InsertRow(line.c_str(), 0, nullptr);
        if (!end) break;
        piece = end + 1;
    }
    list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ErrorLogDialog::AddTexts(std::span<const std::string> texts) {
    if (!list_ || !list_->GetSafeHwnd()) return;
    // Line by line, the log would keep the last 501 lines of the old and the
    // new together: only those are made, and only the old rows they push out
    // go. The texts that give them are found from the end.
    const auto kept = static_cast<std::size_t>(GetLineLimit());
    std::size_t first = texts.size(), count = 0;
    while (first > 0 && count < kept) {
        --first;
        count += 1 + static_cast<std::size_t>(std::count(texts[first].begin(), texts[first].end(), '\n'));
    }
    // The lines are read where the texts hold them, into room kept from one
    // batch to the next.
    lines_.clear();
    for (std::size_t t = first; t < texts.size(); ++t) {
        const std::string_view text = texts[t];
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = text.find('\n', from);
            lines_.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
            if (end == std::string_view::npos) break;
            from = end + 1;
        }
    }
    list_->AppendTextRows(lines_, kept);
    lines_.clear();
    list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ErrorLogDialog::OnHideLog() { ShowWindow(SW_HIDE); }

void ErrorLogDialog::OnClearLog() {
    if (list_ && list_->GetSafeHwnd()) list_->DeleteAllRows(TRUE);
    PrintStatus("Log Cleared", 0);
}

BOOL ErrorLogDialog::OnCmdMsg(UINT id, int code) {
    if (code == BN_CLICKED) {
        if (id == IDC_HIDE_LOG) {
            OnHideLog();
            return TRUE;
        }
        if (id == IDC_CLEAR_LOG) {
            OnClearLog();
            return TRUE;
        }
    }
    return CDialog::OnCmdMsg(id, code);
}

void ErrorLogDialog::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (cx && cy && initialized_) Layout();
}

void ErrorLogDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
    if (info) info->ptMinTrackSize = POINT{300, 150};
}

void ErrorLogDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL ErrorLogDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

HBRUSH ErrorLogDialog::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }

void ErrorLogDialog::OnDestroy() {
    CDialog::OnDestroy();
    initialized_ = 0;
    if (list_ && ::IsWindow(list_->GetSafeHwnd())) list_->DestroyWindow();
}
