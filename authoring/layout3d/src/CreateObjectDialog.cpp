/*
 * Asks for the options of a new camera or light in a single dialog made to serve both. The object
 * class has to be set before the dialog opens, because initialisation hides the controls that
 * class doesn't use, moves the others up and shortens the window. OK turns the button states into
 * a target flag and a light type, which the caller reads afterwards. The dialog also paints its
 * own caption and borders, both when the frame needs painting and when activation changes.
 */
#include "layout3d/CreateObjectDialog.h"

#include "Qz2/QzTypes.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

CreateObjectDialog::CreateObjectDialog(CWnd* parent) : CDialog(static_cast<UINT>(IDD_CREATE_OBJECT), parent) {}

void CreateObjectDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_CREATE_TARGET, m_createTargetCheck);
}

// Goes from screen to client coordinates because SetWindowPos places a child relative to its
// parent's client area. A positive dy moves up; an id without a control is skipped.
void CreateObjectDialog::MoveUp(int id, int dy) {
    CWnd* c = GetDlgItem(id);
    if (!c) return;
    RECT r;
    c->GetWindowRect(&r);
    ScreenToClient(&r);
    c->SetWindowPos(nullptr, r.left, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CreateObjectDialog::OnInitDialog() {
    // Runs first because its data exchange attaches the button members to their windows; before
    // that the resizing below would find no handle.
    CDialog::OnInitDialog();
    m_okButton.LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN);
    m_cancelButton.LoadBitmaps(IDB_CANCEL_UP, IDB_CANCEL_DOWN);
    // 63 x 23 faces, the buttons kept where they are.
    for (CWnd* b : {static_cast<CWnd*>(&m_okButton), static_cast<CWnd*>(&m_cancelButton)})
        if (b->GetSafeHwnd()) b->SetWindowPos(nullptr, 0, 0, 63, 23, SWP_NOMOVE | SWP_NOZORDER);
    RECT w;
    GetWindowRect(&w);
    int shrink = 0;
    if (m_objectClass == QZCID_CAMERA) {
        SetWindowText("Create Camera");
        ::CheckDlgButton(m_hWnd, IDC_CREATE_TARGET, BST_CHECKED);
        for (int id :
             {IDC_CREATE_LIGHT_TYPE, IDC_CREATE_POINT, IDC_CREATE_SPOT, IDC_CREATE_DIRECTIONAL, IDC_CREATE_PARALLEL})
            if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
        MoveUp(IDOK, 110);
        MoveUp(IDCANCEL, 110);
        // Equals the distance the buttons moved, so they keep their gap to the bottom edge.
        shrink = 110;
    } else if (m_objectClass == QZCID_LIGHT) {
        SetWindowText("Create Light");
        for (int id : {IDC_CREATE_TARGET_GROUP, IDC_CREATE_TARGET})
            if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
        ::CheckDlgButton(m_hWnd, IDC_CREATE_POINT, BST_CHECKED);
        for (int id : {IDC_CREATE_LIGHT_TYPE, IDC_CREATE_POINT, IDC_CREATE_SPOT, IDC_CREATE_DIRECTIONAL,
                       IDC_CREATE_PARALLEL, IDOK, IDCANCEL})
            MoveUp(id, 70);
        shrink = 70;
    }
    if (shrink) SetWindowPos(nullptr, 0, 0, w.right - w.left, w.bottom - w.top - shrink, SWP_NOMOVE | SWP_NOZORDER);
    // The keys start on the choice the dialog asks for, which shows its
    // focus: the light's checked type (the arrow keys walk the types), or
    // the camera's target box.
    if (CWnd* first = GetDlgItem(m_objectClass == QZCID_LIGHT ? IDC_CREATE_POINT : IDC_CREATE_TARGET);
        first && (first->GetStyle() & WS_VISIBLE)) {
        GotoDlgCtrl(first);
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // first tab stop.
        return FALSE;
    }
    return TRUE;
}

void CreateObjectDialog::OnCreateTargetClicked() {
    const bool checked = ::IsDlgButtonChecked(m_hWnd, IDC_CREATE_TARGET) == BST_CHECKED;
    if (!checked) {
        ::CheckDlgButton(m_hWnd, IDC_CREATE_POINT, BST_CHECKED);
        // CheckDlgButton changes one button and leaves its group alone, so the other types are
        // cleared by hand.
        for (int id : {IDC_CREATE_SPOT, IDC_CREATE_DIRECTIONAL, IDC_CREATE_PARALLEL})
            ::CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
    }
    for (int id : {IDC_CREATE_SPOT, IDC_CREATE_DIRECTIONAL, IDC_CREATE_PARALLEL, IDC_CREATE_POINT})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(checked || id == IDC_CREATE_POINT ? TRUE : FALSE);
}

BOOL CreateObjectDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_CREATE_TARGET && HIWORD(wParam) == BN_CLICKED) {
        OnCreateTargetClicked();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Reads the buttons before the base call ends the dialog. Of the light types only spot asks for a
// target: spot gives type 2 and target 1, directional type 3 and target 0.
void CreateObjectDialog::OnOK() {
    if (m_objectClass != QZCID_LIGHT) {
        m_createTarget = ::IsDlgButtonChecked(m_hWnd, IDC_CREATE_TARGET) == BST_CHECKED ? 1 : 0;
    } else {
        m_createTarget = 0;
        if (::IsDlgButtonChecked(m_hWnd, IDC_CREATE_POINT) == BST_CHECKED) m_lightType = 1;
        if (::IsDlgButtonChecked(m_hWnd, IDC_CREATE_SPOT) == BST_CHECKED) {
            m_lightType = 2;
            m_createTarget = 1;
        }
        if (::IsDlgButtonChecked(m_hWnd, IDC_CREATE_DIRECTIONAL) == BST_CHECKED) m_lightType = 3;
        if (::IsDlgButtonChecked(m_hWnd, IDC_CREATE_PARALLEL) == BST_CHECKED) m_lightType = 4;
    }
    CDialog::OnOK();
}

void CreateObjectDialog::PaintFrame() {
    CDC* dc = GetWindowDC();
    if (!dc) return;
    RECT w;
    GetWindowRect(&w);
    const int W = w.right - w.left, H = w.bottom - w.top;
    POINT origin{0, 0};
    ClientToScreen(&origin);
    // Height of the caption strip: a window top at 300 and a client origin at 322 give 22, so rows
    // 0 to 21 are filled.
    const int C = origin.y - w.top;
    const COLORREF background = GetUIColor(2), text = GetUIColor(7), frame = GetUIColor(1);
    const RECT bands[4] = {{0, 0, W, C}, {0, C + 1, 1, H - 1}, {W - 1, C + 1, W, H - 1}, {0, H - 1, W, H}};
    for (const RECT& r : bands) dc->FillSolidRect(&r, background);
    CString caption;
    GetWindowText(caption);
    RECT textRect{5, 0, W, C};
    CFont* font = GetUIFont(1);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(text);
    dc->SetBkColor(background);
    dc->DrawText(caption, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The font must leave the DC before its release.
    if (old) dc->SelectObject(old);
    const RECT edges[3] = {{1, C + 1, 5, H - 1}, {W - 5, C + 1, W - 1, H - 1}, {1, H - 5, W - 1, H - 1}};
    for (const RECT& r : edges) dc->FillSolidRect(&r, frame);
    ReleaseDC(dc);
}

void CreateObjectDialog::OnNcPaint() { PaintFrame(); }

LRESULT CreateObjectDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The default handling would draw the standard caption over this one. Returning nonzero lets
    // the activation change proceed.
    if (message == WM_NCACTIVATE) {
        PaintFrame();
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
