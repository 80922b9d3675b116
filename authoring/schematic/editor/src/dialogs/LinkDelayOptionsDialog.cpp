// The default link delay options.
#include "schematic/editor/dialogs/LinkDelayOptionsDialog.h"

#include <cstdlib>
#include <utility>

#include "Qz2/QzEngine.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

// Edits three defaults for link delays: the delay itself, the auto loop switch and the iteration
// limit. RunLinkDelayOptions copies the caller's values into the members, OnInitDialog shows them
// in the controls, and OnDestroy reads them back while the controls still exist. The getters are
// therefore valid after DoModal has returned, and the caller's variables change only on IDOK.
LinkDelayOptionsDialog::LinkDelayOptionsDialog(CWnd* parent)
    : SchematicDialog(IDD_SC_LINK_DELAY_OPTIONS, parent), maxIteration_(QzGetBehaviorMaxIteration()) {}

// Moves and sizes a control in client pixels. A missing control is skipped, and SWP_NOZORDER keeps
// the tab order.
void LinkDelayOptionsDialog::Place(int id, int x, int y, int w, int h) {
    if (CWnd* c = GetDlgItem(id)) c->SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
}

BOOL LinkDelayOptionsDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    if (autoButton_.SubclassDlgItem(IDC_SC_AUTO_LOOP, this)) {
        autoButton_.LoadBitmaps(610, 612, 609, 611, 610);
        autoButton_.SetCheck(autoLoopDelay_ ? 1 : 0);
    }
    for (auto [edit, id] :
         {std::pair{&delayEdit_, IDC_SC_DEFAULT_DELAY}, std::pair{&iterationEdit_, IDC_SC_MAX_ITERATION}}) {
        // An edit that cannot be subclassed is left as a plain control; its number is still set
        // below and read back in OnDestroy.
        if (!edit->SubclassDlgItem(id, this)) continue;
        edit->SetColors(GetUIColor(1), GetUIColor(7), GetUIColor(1), GetUIColor(7), GetUIColor(2));
        edit->SetInputStyle(CUIKWinEdit::kInputDigits);
    }
    SetItemInt(this, IDC_SC_DEFAULT_DELAY, defaultLinkDelay_);
    SetItemInt(this, IDC_SC_MAX_ITERATION, maxIteration_);
    // Must come before GetClientRect, because the two buttons are placed from the right and bottom
    // edges of the resized window. With a client width of 184, OK starts at 43 and ends at 106,
    // and Cancel starts 10 pixels later at 116.
    SetWindowPos(nullptr, 0, 0, 190, 170, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(&client);
    const int right = client.right, bottom = client.bottom;
    Place(IDCANCEL, right - 68, bottom - 28, 63, 23);
    Place(IDOK, right - 68 - 10 - 63, bottom - 28, 63, 23);
    Place(IDC_SC_DEFAULT_DELAY_TEXT, 5, 5, 120, 17);
    Place(IDC_SC_DEFAULT_DELAY, 125, 5, 40, 17);
    Place(IDC_SC_DELAY_LINE, 125, 22, 40, 1);
    Place(IDC_SC_AUTO_LOOP_TEXT, 5, 30, 120, 40);
    Place(IDC_SC_AUTO_LOOP, 125, 50, 12, 12);
    Place(IDC_SC_MAX_ITERATION_TEXT, 5, 80, 120, 34);
    Place(IDC_SC_MAX_ITERATION, 125, 90, 40, 17);
    Place(IDC_SC_ITERATION_LINE, 125, 107, 40, 1);
    return TRUE;
}

BOOL LinkDelayOptionsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The button turned its check over when pressed: shown again as it is.
    if (LOWORD(wParam) == IDC_SC_AUTO_LOOP && HIWORD(wParam) == BN_CLICKED && autoButton_.GetSafeHwnd()) {
        autoButton_.SetCheck(autoButton_.GetCheck());
        return TRUE;
    }
    return SchematicDialog::OnCommand(wParam, lParam);
}

void LinkDelayOptionsDialog::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    HBRUSH brush = ::CreateSolidBrush(GetUIColor(2));
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    ::EndPaint(m_hWnd, &ps);
}

// Runs before the base call, while the controls can still be read. Negative or unreadable numbers
// become 0, and the switch is stored as 0 or 1, with 0 if the button was never subclassed.
void LinkDelayOptionsDialog::OnDestroy() {
    // Read back on either button: the caller decides whether to apply.
    const int delay = std::atoi(GetItemText(this, IDC_SC_DEFAULT_DELAY));
    defaultLinkDelay_ = delay < 0 ? 0 : delay;
    autoLoopDelay_ = autoButton_.GetSafeHwnd() && autoButton_.GetCheck() ? 1 : 0;
    const int limit = std::atoi(GetItemText(this, IDC_SC_MAX_ITERATION));
    maxIteration_ = limit < 0 ? 0 : limit;
    SchematicDialog::OnDestroy();
}

int RunLinkDelayOptions(CWnd* parent, int* defaultDelay, int* autoLoopDelay, int* maxIteration) {
    LinkDelayOptionsDialog dialog(parent);
    dialog.SetDefaultLinkDelay(*defaultDelay);
    dialog.SetAutoLoopDelay(*autoLoopDelay);
    dialog.SetMaxIteration(*maxIteration);
    if (dialog.DoModal() != IDOK) return 0;
    *defaultDelay = dialog.GetDefaultLinkDelay();
    *autoLoopDelay = dialog.GetAutoLoopDelay();
    *maxIteration = dialog.GetMaxIteration();
    return 1;
}
