// The data array setup's two dialogs: "Add Column" (name, type, parameter
// type) and the column name. Both paint their own caption and border.
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameterManager.h"
#include "setups/dataarray/DataArraySetup.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// A black caption with a white frame and the title in white, black outer
// edges, and a 4-pixel border of `border` inside them.
void PaintFrame(CWnd* dialog, const char* title, int titleOffset, COLORREF border) {
    if (!dialog || !::IsWindow(dialog->GetSafeHwnd())) return;
    HWND hwnd = dialog->GetSafeHwnd();
    // The window DC covers the caption and borders too, with its origin at the window's top left
    // corner, so all rectangles below start from there.
    HDC hdc = ::GetWindowDC(hwnd);
    if (!hdc) return;
    CDC* dc = CDC::FromHandle(hdc);
    CRect window, client;
    dialog->GetWindowRect(&window);
    dialog->GetClientRect(&client);
    // Brings the client area into screen coordinates like the window rectangle, so that c is the
    // height of the caption. A window top at 100 and a client top at 122 give c = 22.
    dialog->ClientToScreen(&client);
    const int w = window.Width(), h = window.Height(), c = client.top - window.top;
    CBrush black(COLORREF{0x000000}), white(COLORREF{0xFFFFFF}), inner(border);
    CRect caption(0, 0, w, c);
    dc->FillRect(&caption, &black);
    CRect left(0, c + 1, 1, h - 1), right(w - 1, c + 1, w, h - 1), bottom(0, h - 1, w, h);
    dc->FillRect(&left, &black);
    dc->FillRect(&right, &black);
    dc->FillRect(&bottom, &black);
    // Drawn after the black fill, which would otherwise cover the white frame.
    dc->FrameRect(&caption, &white);
    CFont* font = GetUIFont(1);
    // Without a font the DC keeps its own. The old font is selected again before the DC is
    // released.
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(0xFFFFFF);
    dc->SetBkColor(0x000000);
    CRect text = caption;
    text.OffsetRect(titleOffset, 0);
    dc->DrawText(title, &text, DT_SINGLELINE | DT_VCENTER);
    if (oldFont) dc->SelectObject(oldFont);
    // The right and bottom edges of a rectangle are not painted, so 1 to 5 is four pixels beside
    // the black edge at 0. With w 200 the right band covers 195 to 198 and the black edge 199.
    CRect innerLeft(1, c + 1, 5, h - 1), innerRight(w - 5, c + 1, w - 1, h - 1), innerBottom(1, h - 5, w - 1, h - 1);
    dc->FillRect(&innerLeft, &inner);
    dc->FillRect(&innerRight, &inner);
    dc->FillRect(&innerBottom, &inner);
    ::ReleaseDC(hwnd, hdc);
}

HBRUSH ColourControl(CDC* dc, COLORREF back) {
    // The text background must have the colour of the brush, or each text would stand in a box of
    // another shade.
    dc->SetBkColor(back);
    dc->SetTextColor(0x000000);
    CBrush* brush = GetUIBrush(back);
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}

CString SelectedText(CComboBox& combo) {
    CString text;
    const int at = combo.GetCurSel();
    // Without a selection the index is negative and the text stays empty.
    if (at >= 0) combo.GetLBText(at, text);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- Add Column

AddColumnDialog::AddColumnDialog(CWnd* parent) : CDialog(IDD_DA_ADD_COLUMN, parent) {}

void AddColumnDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The controls are attached before the values are moved. CDialog::OnInitDialog runs this to
    // fill the controls, and CDialog::OnOK runs it again to read them back.
    DDX_Control(dx, IDC_DA_COLUMN_NAME, nameEdit);
    DDX_Control(dx, IDC_DA_COLUMN_TYPE, typeCombo);
    DDX_Control(dx, IDC_DA_FRAME, frameStatic);
    DDX_Control(dx, IDC_DA_PARAMETER_TYPE, parameterTypeCombo);
    DDX_Control(dx, IDCANCEL, cancelButton);
    DDX_Control(dx, IDOK, okButton);
    DDX_Text(dx, IDC_DA_COLUMN_NAME, name);
    DDX_CBString(dx, IDC_DA_PARAMETER_TYPE, parameterTypeName);
    DDX_CBString(dx, IDC_DA_COLUMN_TYPE, typeName);
}

BOOL AddColumnDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The third bitmap is the focused state: by using the "up" picture again, a focused button
    // looks like any other.
    okButton.LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN, IDB_OK_UP, 0);
    cancelButton.LoadBitmaps(IDB_CANCEL_UP, IDB_CANCEL_DOWN, IDB_CANCEL_UP, 0);
    // SWP_NOMOVE makes the two zeros count for nothing: only the size is set, to a line one pixel
    // high.
    if (CWnd* line = GetDlgItem(IDC_DA_SEPARATOR)) line->SetWindowPos(nullptr, 0, 0, 100, 1, SWP_NOMOVE | SWP_NOZORDER);
    if (QzParameterManager* pm = QzGetParameterManager())
        for (int i = 0; i < pm->GetParameterTypesCount(); ++i) {
            // Types the manager does not want shown are left out of the list.
            if (!pm->IsParameterTypeToBeShown(i)) continue;
            if (QZ_PARAMETER_TYPE* d = pm->GetParameterTypeDescription(i)) parameterTypeCombo.AddString(d->TypeName);
        }
    typeCombo.SetColors(0xC8C8C8, 0x000000, 0xC8C8C8, 0x000000, 0xB0B0B0);
    parameterTypeCombo.SetColors(0xC8C8C8, 0x000000, 0xC8C8C8, 0x000000, 0xB0B0B0);
    // The first type is "Integer", which has no parameter type; OnTypeChanged enables the list
    // once "Parameter" is chosen.
    parameterTypeCombo.EnableWindow(FALSE);
    for (const char* type : {"Integer", "Float", "String", "Object", "Parameter"}) typeCombo.AddString(type);
    // The base OnInitDialog set the combos before these entries were added, so the defaults are
    // selected again now that the lists are filled.
    typeCombo.SelectString(-1, "Integer");
    parameterTypeCombo.SelectString(-1, "2D Curve");
    return TRUE;
}

void AddColumnDialog::OnTypeChanged() {
    UpdateData(TRUE);
    // At the time of CBN_SELCHANGE the combo's own text may still be the old one, so the name is
    // read from the selected list entry, after UpdateData has set the other members.
    typeName = SelectedText(typeCombo);
    parameterTypeCombo.EnableWindow(typeName == "Parameter" ? TRUE : FALSE);
}

void AddColumnDialog::OnOK() {
    if (typeCombo.GetCurSel() >= 0) typeName = SelectedText(typeCombo);
    // Without a selected entry, CDialog::OnOK takes the combo's text as it stands through
    // DoDataExchange. That text may name no registered type, which AddColumn checks.
    if (parameterTypeCombo.GetCurSel() >= 0) parameterTypeName = SelectedText(parameterTypeCombo);
    CDialog::OnOK();
}

BOOL AddColumnDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_DA_COLUMN_TYPE && HIWORD(wParam) == CBN_SELCHANGE) {
        OnTypeChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

HBRUSH AddColumnDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // The brush the base class returns is not used: all controls and the dialog's background get
    // the same grey.
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    return ColourControl(dc, 0xC8C8C8);
}

void AddColumnDialog::DrawFrame() { PaintFrame(this, "Add Column", 3, 0x808080); }

// The base class is not called, so Windows does not paint its standard caption and border over the
// dialog's own.
void AddColumnDialog::OnNcPaint() { DrawFrame(); }

BOOL AddColumnDialog::OnNcActivate(BOOL) {
    DrawFrame();
    // TRUE lets the activation change go on. The default handling is skipped because it would draw
    // the standard caption.
    return TRUE;
}

void AddColumnDialog::OnPaint() {
    // Needed even if nothing is painted below: it marks the area as painted, and without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    DrawFrame();
    CRect client, frame;
    GetClientRect(&client);
    if (!frameStatic.GetSafeHwnd()) return;
    frameStatic.GetWindowRect(&frame);
    ScreenToClient(&frame);
    CBrush grey(COLORREF{0x808080});
    // Four bands paint the client area around the frame control and leave its inside alone. With a
    // client of 300 x 200 and a frame from (10, 30) to (290, 150), they are the top 30 rows, the
    // bottom 50, and 10 columns on each side. Empty bands are skipped.
    const CRect bands[] = {{client.left, client.top, client.right, frame.top},
                           {client.left, frame.bottom, client.right, client.bottom},
                           {client.left, frame.top, frame.left, frame.bottom},
                           {frame.right, frame.top, client.right, frame.bottom}};
    for (const CRect& band : bands)
        if (band.right > band.left && band.bottom > band.top) dc.FillRect(&band, &grey);
}

// ---------------------------------------------------------------- column name

ColumnNameDialog::ColumnNameDialog(CWnd* parent) : CDialog(IDD_DA_COLUMN_NAME, parent) {}

void ColumnNameDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
    // Works both ways: the caller's text is shown when the dialog opens, and on OK the new name
    // comes back in the same member.
    DDX_Text(dx, IDC_DA_NEW_NAME, text);
}

BOOL ColumnNameDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    okButton.LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN, 0, 0);
    cancelButton.LoadBitmaps(IDB_CANCEL_UP, IDB_CANCEL_DOWN, 0, 0);
    // DrawFrame reads its title back from the window text, so the caller must set caption before
    // DoModal.
    SetWindowText(caption);
    return TRUE;
}

HBRUSH ColumnNameDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    // The same grey as the border DrawFrame paints, so the two run into each other.
    return ColourControl(dc, 0xB0B0B0);
}

void ColumnNameDialog::DrawFrame() {
    CString title;
    GetWindowText(title);
    PaintFrame(this, title, 5, 0xB0B0B0);
}

void ColumnNameDialog::OnNcPaint() { DrawFrame(); }

BOOL ColumnNameDialog::OnNcActivate(BOOL) {
    DrawFrame();
    return TRUE;
}
