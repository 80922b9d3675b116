// The time manager's dialogs: "Edit Event Time" (template 700, with its own
// frame and colours), "Select Bool Parameter" (699) and "Select Synchro"
// (698), and the runner that gives the view these and the schematic's "Edit
// parameter" dialog.
#include "setups/timemanager/TimeEventDialogs.h"

#include <string>

#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "host/EditParameterDialog.h"
#include "setups/timemanager/TimeManager.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Lets the view ask its questions through a replaceable runner, and implements the dialogs behind
// it. For the three event dialogs the runner copies the caller's values into a dialog on the
// stack, runs it modally and copies the result back only after OK, so a cancel leaves the caller's
// variables untouched. The two list dialogs attach an id or a pointer to each name when they open,
// and OK turns the selected entry back into that value. Each OnInitDialog calls the base class
// first, because that runs the data exchange which binds the controls used next.
TimeManagerDialogs gRealDialogs;
TimeManagerDialogs* gDialogs = &gRealDialogs;

}  // namespace

// Only swaps a pointer: the installed object is not owned here and must outlive its use. The
// answer is never null, because the real runner stands in for null, so passing it back later
// restores the earlier state exactly.
TimeManagerDialogs* SetTimeManagerDialogs(TimeManagerDialogs* dialogs) {
    TimeManagerDialogs* previous = gDialogs;
    gDialogs = dialogs ? dialogs : &gRealDialogs;
    return previous;
}

TimeManagerDialogs* GetTimeManagerDialogs() { return gDialogs; }

// The dialog is handed the parameter itself, so nothing is copied back here. Name and type are
// hidden and locked, which leaves the value as the one thing to edit.
int TimeManagerDialogs::EditParameter(QzParameterOut* parameter) {
    EditParameterDialog dialog(nullptr);
    dialog.HideName(1);
    dialog.HideType(1);
    dialog.SetNameEditable(0);
    dialog.SetTypeEditable(0);
    dialog.SetValueEditable(1);
    dialog.SetParameter(parameter);
    return dialog.DoModal() == IDOK ? 1 : 0;
}

// An answer of 1 does not mean that an entry was picked: OK without a selection stores the CB_ERR
// id, so the caller has to look the id up before using it.
int TimeManagerDialogs::SelectBoolParameter(QZ_ID* selected) {
    SelectBoolParameterDialog dialog(nullptr);
    dialog.selected = *selected;
    if (dialog.DoModal() != IDOK) return 0;
    *selected = dialog.selected;
    return 1;
}

// May answer 1 with a null synchro, when OK was pressed with nothing selected and no text typed.
int TimeManagerDialogs::SelectSynchro(TimeSynchro** selected) {
    SelectSynchroDialog dialog(nullptr);
    dialog.synchro = *selected;
    if (dialog.DoModal() != IDOK) return 0;
    *selected = dialog.synchro;
    return 1;
}

int TimeManagerDialogs::EditEventTime(int* minutes, int* seconds, int* milliseconds) {
    EditEventTimeDialog dialog(nullptr);
    dialog.minutes = *minutes;
    dialog.seconds = *seconds;
    dialog.milliseconds = *milliseconds;
    if (dialog.DoModal() != IDOK) return 0;
    *minutes = dialog.minutes;
    *seconds = dialog.seconds;
    *milliseconds = dialog.milliseconds;
    return 1;
}

// ---------------------------------------------------------------- Edit Event Time

EditEventTimeDialog::EditEventTimeDialog(CWnd* parent) : CDialog(IDD_EDIT_EVENT_TIME, parent) {}

// Each range check directly follows its own field's exchange, because MFC returns the focus to the
// control exchanged last when a check fails. The fields are checked one by one and nothing is
// carried over: 90 seconds is accepted and stays 90.
void EditEventTimeDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, ok_);
    DDX_Control(dx, IDCANCEL, cancel_);
    DDX_Text(dx, IDC_EVENT_MINUTES, minutes);
    DDV_MinMaxInt(dx, minutes, 0, 100000000);
    DDX_Text(dx, IDC_EVENT_MILLISECONDS, milliseconds);
    DDV_MinMaxInt(dx, milliseconds, 0, 100000000);
    DDX_Text(dx, IDC_EVENT_SECONDS, seconds);
    DDV_MinMaxInt(dx, seconds, 0, 100000000);
}

BOOL EditEventTimeDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    ok_.LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN);
    cancel_.LoadBitmaps(IDB_CANCEL_UP, IDB_CANCEL_DOWN);
    return TRUE;
}

// The brush and the text background share colour 2, so the text does not stand in a box of another
// colour. The base class's brush is ignored.
HBRUSH EditEventTimeDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
    CDialog::OnCtlColor(dc, wnd, type);
    dc->SetBkColor(GetUIColor(2));
    dc->SetTextColor(GetUIColor(7));
    CBrush* brush = GetUIBrush(GetUIColor(2));
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}

// The base class is not called, since it would draw the standard caption and border.
void EditEventTimeDialog::OnNcPaint() { PaintFrame(); }

LRESULT EditEventTimeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows redraws the standard caption by default when the activation changes, so the message
    // is kept from the base class and the own frame painted instead. TRUE lets the change of
    // activation go ahead.
    if (message == WM_NCACTIVATE) {
        PaintFrame();
        return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void EditEventTimeDialog::PaintFrame() {
    if (!GetSafeHwnd()) return;
    RECT window{0, 0, 0, 0}, client{0, 0, 0, 0};
    GetWindowRect(&window);
    GetClientRect(&client);
    // Puts the client area into screen coordinates like the window's, so that c is the height of
    // everything above it: a window top of 100 and a client top of 126 give 26.
    ClientToScreen(&client);
    const int w = window.right - window.left, h = window.bottom - window.top, c = client.top - window.top;
    // A window context, unlike a client one, covers the caption and borders, with its origin at
    // the window's top left corner.
    HDC dc = ::GetWindowDC(GetSafeHwnd());
    if (!dc) return;
    HBRUSH black = ::CreateSolidBrush(GetUIColor(7));
    HBRUSH white = ::CreateSolidBrush(GetUIColor(0));
    HBRUSH grey = ::CreateSolidBrush(GetUIColor(2));
    auto fill = [dc](int l, int t, int r, int b, HBRUSH brush) {
        RECT rect{l, t, r, b};
        ::FillRect(dc, &rect, brush);
    };
    RECT caption{0, 0, w, c};
    ::FillRect(dc, &caption, black);
    // One-pixel lines at the left, right and bottom edges; the filled caption closes the top.
    fill(0, c + 1, 1, h - 1, black);
    fill(w - 1, c + 1, w, h - 1, black);
    fill(0, h - 1, w, h, black);
    HGDIOBJ oldFont = nullptr;
    // Without a font oldFont stays null and nothing is selected back at the end.
    if (CFont* font = GetUIFont(1)) oldFont = ::SelectObject(dc, font->GetSafeHandle());
    ::SetTextColor(dc, GetUIColor(0));
    ::SetBkColor(dc, GetUIColor(7));
    ::FrameRect(dc, &caption, white);
    CString title;
    GetWindowText(title);
    RECT text{5, 0, w + 5, c};
    ::DrawTextA(dc, title.GetString(), -1, &text, DT_VCENTER | DT_SINGLELINE);
    // Bands four pixels wide just inside the outline: for a width of 200 the side bands cover
    // columns 1 to 4 and 195 to 198.
    fill(1, c + 1, 5, h - 1, grey);
    fill(w - 5, c + 1, w - 1, h - 1, grey);
    fill(1, h - 5, w - 1, h - 1, grey);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::DeleteObject(black);
    ::DeleteObject(white);
    ::DeleteObject(grey);
    ::ReleaseDC(GetSafeHwnd(), dc);
}

// ---------------------------------------------------------------- Select Bool Parameter

SelectBoolParameterDialog::SelectBoolParameterDialog(CWnd* parent) : CDialog(IDD_SELECT_BOOL_PARAMETER, parent) {}

void SelectBoolParameterDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BOOL_PARAMETERS, list_);
}

BOOL SelectBoolParameterDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    QzObjectArray* locals = CreateQzObjectArray();
    if (!locals) return TRUE;
    QzGetObjectListByType(QZCID_PARAMETERLOCAL, locals, 0);
    for (locals->Reset(); !locals->EndOfList(); locals->Next()) {
        auto* p = static_cast<QzParameterOut*>(locals->GetData());
        if (!p) continue;
        const QzGUID type = p->GetGUID();
        // A type matches only when both halves of its GUID do.
        if (type.d1 != kTimeBooleanGuid.d1 || type.d2 != kTimeBooleanGuid.d2) continue;
        // The position comes from AddString and not from a counter, because a sorted list may
        // insert the name elsewhere.
        const int at = list_.AddString(p->GetName() ? p->GetName() : "");
        if (at < 0) continue;
        list_.SetItemData(at, p->GetID());
        if (p->GetID() == selected) list_.SetCurSel(at);
    }
    DeleteQzObjectArray(locals);
    return TRUE;
}

void SelectBoolParameterDialog::OnOK() {
    const int at = list_.GetCurSel();
    // No entry: the list's error value, an id that names no object.
    selected = at >= 0 ? static_cast<QZ_ID>(list_.GetItemData(at)) : static_cast<QZ_ID>(CB_ERR);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- Select Synchro

SelectSynchroDialog::SelectSynchroDialog(CWnd* parent) : CDialog(IDD_SELECT_SYNCHRO, parent) {}

void SelectSynchroDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SYNCHROS, list_);
}

BOOL SelectSynchroDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    list_.ResetContent();
    QzTimeManager* tm = QzGetTimeManager();
    for (int i = 0; tm && i < tm->GetTimeSynchroCount(); ++i) {
        TimeSynchro* s = tm->GetTimeSynchro(i);
        if (!s) continue;
        const int at = list_.AddString(s->GetName());
        if (at < 0) continue;
        list_.SetItemDataPtr(at, s);
        if (s == synchro) list_.SetCurSel(at);
    }
    return TRUE;
}

// A selected entry wins over the text. Only without one is the typed name, cut to 63 characters,
// passed to the time manager; an empty text or a missing time manager gives null.
void SelectSynchroDialog::OnOK() {
    const int at = list_.GetCurSel();
    if (at >= 0) {
        synchro = static_cast<TimeSynchro*>(list_.GetItemDataPtr(at));
    } else {
        CString typed;
        list_.GetWindowText(typed);
        std::string text(typed.GetString());
        if (text.size() > 63) text.resize(63);
        QzTimeManager* tm = QzGetTimeManager();
        synchro = !text.empty() && tm ? tm->GetTimeSynchroByName(text.c_str()) : nullptr;
    }
    CDialog::OnOK();
}
