// The edit parameter dialog.
#include "host/EditParameterDialog.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Serialises the replacement of a value editor after a type change.
std::mutex& ValueEditorLock() {
    // One lock is shared by all instances of the dialog and is not recursive.
    static std::mutex lock;
    return lock;
}

// Returns the type stored with the selected entry, not its index, or -1 when nothing is selected.
int SelectedData(HWND combo) {
    const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    return static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Gives the child's rectangle in the dialog's client coordinates. A missing child gives an empty
// one, so the layout counts it as zero wide and high.
RECT ChildRect(HWND dialog, HWND child) {
    RECT r{0, 0, 0, 0};
    if (!child) return r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A negative key state means the key is down.
bool ArrowHeld() {
    for (int key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT})
        if (::GetKeyState(key) < 0) return true;
    return false;
}

}  // namespace

EditParameterDialog::EditParameterDialog(CWnd* parent) : SchematicDialog(IDD_SC_EDIT_PARAMETER, parent) {}

// The three setters exclude one another: each clears the other two pointers, so the last call
// decides what is edited. Call one before the dialog opens, because OnInitDialog reads the
// pointers and type_. A null parameter leaves type_ at -1.
void EditParameterDialog::SetParameterIn(QzParameterIn* parameter) {
    in_ = parameter;
    out_ = nullptr;
    local_ = nullptr;
    type_ = parameter ? parameter->GetType() : -1;
}

void EditParameterDialog::SetParameter(QzParameterOut* parameter) {
    in_ = nullptr;
    out_ = parameter;
    local_ = nullptr;
    type_ = parameter ? parameter->GetType() : -1;
}

void EditParameterDialog::SetParameterLocal(QzParameterLocal* parameter) {
    in_ = nullptr;
    out_ = nullptr;
    local_ = parameter;
    type_ = parameter ? parameter->GetType() : -1;
}

// Lets the value code treat output and local parameters alike. It is null for an input parameter,
// which therefore gets no value editor.
QzParameterOut* EditParameterDialog::Edited() const { return out_ ? out_ : local_; }

BOOL EditParameterDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    HWND combo = ::GetDlgItem(m_hWnd, IDC_SC_PARAM_TYPE_COMBO);
    if (QzParameterManager* pm = QzGetParameterManager()) {
        for (int t = 0; t < pm->GetParameterTypesCount(); ++t) {
            // Skipped types make list positions differ from type numbers, so each entry carries
            // its type as item data. If only types 0 and 2 are shown, type 2 may stand at position
            // 1.
            if (!pm->IsParameterTypeToBeShown(t)) continue;
            const char* name = pm->ParameterTypeToName(t);
            const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
            ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), t);
        }
    }
    // Selecting by message sends no CBN_SELCHANGE, so this does not set typeChangePending_. A type
    // that is not in the list leaves the combo without a selection.
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == type_) {
            ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            char text[64] = {};
            ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            ::SetDlgItemText(m_hWnd, IDC_SC_PARAM_TYPE_TEXT, text);
        }
    const char* name = nullptr;
    if (in_) {
        name = in_->GetName();
        noValueRow_ = 1;
    } else if (QzParameterOut* p = Edited()) {
        name = p->GetName();
        // The panel's text may be of any length: ask its size first, then
        // keep the first characters.
        const int needed = p->GetStringValue(nullptr);
        // The extra byte keeps the buffer terminated, and a size of zero or less leaves an empty
        // string, shown as "n/a" below.
        std::vector<char> buffer(static_cast<std::size_t>(std::max(needed, 0)) + 1, '\0');
        if (needed > 0) p->GetStringValue(buffer.data());
        valueText_.assign(buffer.data());
        if (valueText_.size() > static_cast<std::size_t>(kValueTextLimit)) valueText_.resize(kValueTextLimit);
        if (valueText_.empty()) valueText_ = "n/a";
        ::SetDlgItemText(m_hWnd, IDC_SC_PARAM_VALUE_TEXT, valueText_.c_str());
    }
    ::SetDlgItemText(m_hWnd, IDC_SC_PARAM_NAME_EDIT, name ? name : "");
    ::SetDlgItemText(m_hWnd, IDC_SC_PARAM_NAME_TEXT, name ? name : "");
    // The layout done here sets the dialog's final size, which the centring below measures.
    CreateValueEditor(true, false);
    // Centred on the mouse, kept on the screen.
    POINT mouse;
    ::GetCursorPos(&mouse);
    RECT w;
    GetWindowRect(&w);
    const int width = w.right - w.left, height = w.bottom - w.top;
    int x = mouse.x - width / 2, y = mouse.y - height / 2;
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // The right edge is corrected before the left, so a dialog wider than the screen still starts
    // at 0. With a screen of 1024, a width of 300 and the mouse at 1000, x goes from 850 to 724.
    if (x + width > sw) x = sw - width;
    if (x < 0) x = 0;
    if (y + height > sh) y = sh - height;
    if (y < 0) y = 0;
    SetWindowPos(&CWnd::wndTop, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    return TRUE;
}

// Hides and disables every row first, then brings back those the flags ask for, so it can run
// again after any change of editor. Disabling also keeps hidden controls out of keyboard
// navigation.
void EditParameterDialog::ShowRows() {
    const int rowIds[] = {IDC_SC_PARAM_NAME_LABEL,  IDC_SC_PARAM_NAME_EDIT,  IDC_SC_PARAM_NAME_TEXT,
                          IDC_SC_PARAM_TYPE_LABEL,  IDC_SC_PARAM_TYPE_COMBO, IDC_SC_PARAM_TYPE_TEXT,
                          IDC_SC_PARAM_VALUE_LABEL, IDC_SC_PARAM_VALUE_TEXT};
    for (int id : rowIds)
        if (HWND h = ::GetDlgItem(m_hWnd, id)) {
            ::ShowWindow(h, SW_HIDE);
            ::EnableWindow(h, FALSE);
        }
    auto show = [this](int id) {
        if (HWND h = ::GetDlgItem(m_hWnd, id)) {
            ::ShowWindow(h, SW_SHOW);
            ::EnableWindow(h, TRUE);
        }
    };
    if (!hideName_) {
        show(IDC_SC_PARAM_NAME_LABEL);
        show(nameEditable_ ? IDC_SC_PARAM_NAME_EDIT : IDC_SC_PARAM_NAME_TEXT);
    }
    if (!hideType_) {
        show(IDC_SC_PARAM_TYPE_LABEL);
        show(typeEditable_ ? IDC_SC_PARAM_TYPE_COMBO : IDC_SC_PARAM_TYPE_TEXT);
    }
    // The value row needs an editor panel even when read-only: the panel is then hidden and the
    // text control stands in for it.
    if (!noValueRow_ && valueEditor_) {
        // An editable panel with its own caption makes the separate label redundant.
        // CreateValueEditor repeats this test for the layout, so the two must agree.
        if (!(captionInPanel_ && valueEditable_)) show(IDC_SC_PARAM_VALUE_LABEL);
        if (valueEditable_) {
            ::ShowWindow(valueEditor_, SW_SHOW);
        } else {
            ::ShowWindow(valueEditor_, SW_HIDE);
            show(IDC_SC_PARAM_VALUE_TEXT);
        }
    }
}

// Builds the value panel if create is set, then shows the rows and lays out the whole dialog
// around them. With create false the present panel is kept and only measured again, which is what
// kPanelRelayout needs.
void EditParameterDialog::CreateValueEditor(bool create, bool repaint) {
    QzParameterOut* edited = Edited();
    int type = SelectedData(::GetDlgItem(m_hWnd, IDC_SC_PARAM_TYPE_COMBO));
    // The parameter's own type overrides the combo's, so SetType has to come before this call when
    // the type changes.
    if (edited) type = edited->GetType();
    if (create && edited) {
        valueEditor_ = CreateParameterPanel(type, edited, m_hWnd);
        if (valueEditor_) {
            ::SendMessage(valueEditor_, kPanelPrepare, 0, 0);
            ::SendMessage(valueEditor_, kPanelShow, 0, reinterpret_cast<LPARAM>(edited));
        }
    }
    const char* name = edited ? edited->GetName() : nullptr;
    // A panel child that repeats the parameter's name gets a neutral caption instead. This also
    // runs on a relayout, where captions already replaced normally no longer match.
    if (valueEditor_ && captionInPanel_ && name && *name) {
        bool first = true;
        for (HWND child = ::GetWindow(valueEditor_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            char text[256] = {}, cls[32] = {};
            ::GetWindowText(child, text, sizeof text);
            ::GetClassName(child, cls, sizeof cls);
            const bool isStatic = first ? std::string(cls) == "STATIC" : strcasecmp(cls, "STATIC") == 0;
            first = false;
            if (isStatic && std::string(text) == name) ::SetWindowText(child, "Parameter Value");
        }
    }
    // Only panels for keyboard key types receive the raw key presses that PreTranslateMessage
    // redirects. This is recomputed on each call, so a replaced panel's handle does not linger.
    keyWindow_ = valueEditor_ && edited && IsKeyboardKeyType(edited->GetType()) ? valueEditor_ : nullptr;
    ShowRows();

    // Rows from y = 5, 5 pixels apart; labels at x = 5.
    const int labels[3] = {IDC_SC_PARAM_NAME_LABEL, IDC_SC_PARAM_TYPE_LABEL, IDC_SC_PARAM_VALUE_LABEL};
    int labelWidth = 0, labelHeight = 0;
    for (int id : labels) {
        const RECT r = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, id));
        // Hidden labels are measured too, so the control column stays put whichever rows are
        // visible. A widest label of 60 puts the controls at x = 70.
        labelWidth = std::max<int>(labelWidth, r.right - r.left);
        labelHeight = std::max<int>(labelHeight, r.bottom - r.top);
    }
    const int controlX = labelWidth + 5 + 5;
    int y = 5, widest = 0;
    auto placeRow = [&](int label, int control) {
        HWND l = ::GetDlgItem(m_hWnd, label), c = ::GetDlgItem(m_hWnd, control);
        if (l) ::SetWindowPos(l, nullptr, 5, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        const RECT cr = ChildRect(m_hWnd, c);
        if (c) ::SetWindowPos(c, nullptr, controlX, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        widest = std::max<int>(widest, controlX + (cr.right - cr.left));
        // Rows advance by the label height, not the control's: with labels 16 high, y goes from 5
        // to 26.
        y += labelHeight + 5;
    };
    if (!hideName_) placeRow(IDC_SC_PARAM_NAME_LABEL, nameEditable_ ? IDC_SC_PARAM_NAME_EDIT : IDC_SC_PARAM_NAME_TEXT);
    if (!hideType_) placeRow(IDC_SC_PARAM_TYPE_LABEL, typeEditable_ ? IDC_SC_PARAM_TYPE_COMBO : IDC_SC_PARAM_TYPE_TEXT);
    if (!noValueRow_ && valueEditor_) {
        const bool labelShown = !(captionInPanel_ && valueEditable_);
        if (labelShown) {
            ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_SC_PARAM_VALUE_LABEL), nullptr, 5, y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER);
            if (!valueEditable_)
                ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_SC_PARAM_VALUE_TEXT), nullptr, controlX, y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER);
        }
        if (valueEditable_) {
            // The panel goes under its label, or takes the label's place when there is none. For y
            // = 47, labels 16 high and a panel 40 high, top is 63 and the next y is 108.
            const int top = labelShown ? y + labelHeight : y;
            RECT pr;
            ::GetClientRect(valueEditor_, &pr);
            ::SetWindowPos(valueEditor_, nullptr, 5, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            widest = std::max<int>(widest, 5 + pr.right);
            y = top + pr.bottom + 5;
        } else {
            // The read-only text is given a fixed 100 pixels rather than being measured.
            widest = std::max<int>(widest, controlX + 100);
            y += labelHeight + 5;
        }
    }
    const RECT ok = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, IDOK));
    const RECT cancel = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, IDCANCEL));
    const int buttonHeight = std::max<int>(ok.bottom - ok.top, cancel.bottom - cancel.top);
    const int width = widest + 10;
    RECT w, c;
    GetWindowRect(&w);
    GetClientRect(&c);
    // Width and height were worked out for the client area, so the borders and caption are added
    // to get the window size.
    const int frameW = (w.right - w.left) - c.right, frameH = (w.bottom - w.top) - c.bottom;
    SetWindowPos(nullptr, 0, 0, width + frameW, y + buttonHeight + 30 + frameH, SWP_NOMOVE | SWP_NOZORDER);
    // Read again after the resize, because the cancel button is placed from the new right edge.
    GetClientRect(&c);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDOK), nullptr, 5, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDCANCEL), nullptr, c.right - 5 - (ok.right - ok.left), y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    if (repaint) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Replaces the value panel after a new type was chosen: the old one is dropped and destroyed, the
// parameter takes the type, and a new panel is built from it.
void EditParameterDialog::ApplyTypeChange() {
    std::lock_guard<std::mutex> hold(ValueEditorLock());
    // Cleared before any message is sent, because messages reaching this dialog meanwhile pass
    // through WindowProc and would enter here again while the lock is held.
    typeChangePending_ = 0;
    if (valueEditor_) {
        ::SendMessage(valueEditor_, kPanelDrop, 0, 0);
        ::DestroyWindow(valueEditor_);
        // Layout and key forwarding use this handle, so it must not outlive its window.
        valueEditor_ = nullptr;
    }
    type_ = SelectedData(::GetDlgItem(m_hWnd, IDC_SC_PARAM_TYPE_COMBO));
    if (QzParameterOut* p = Edited()) p->SetType(type_);
    CreateValueEditor(true, true);
}

// A new selection is only noted here; WindowProc applies it later, so the panel is not rebuilt
// inside the combo's own notification.
BOOL EditParameterDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_SC_PARAM_TYPE_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
        typeChangePending_ = 1;
        return TRUE;
    }
    return SchematicDialog::OnCommand(wParam, lParam);
}

// A pending type is applied before the current message is handled. Without an output or local
// parameter it is never applied here, and the choice reaches type_ only through ReadBack.
LRESULT EditParameterDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The choice is applied at the next message, unless the arrow keys are
    // moving through the list.
    if (typeChangePending_ && Edited() && !ArrowHeld()) ApplyTypeChange();
    if (message == kPanelRelayout) {
        CreateValueEditor(false, true);
        return 0;
    }
    return SchematicDialog::WindowProc(message, wParam, lParam);
}

BOOL EditParameterDialog::PreTranslateMessage(MSG* msg) {
    // Key presses in a direct child of the key panel go to the panel and stop here, so dialog
    // navigation does not consume them.
    if (keyWindow_ && msg->message == WM_KEYDOWN && ::GetParent(msg->hwnd) == keyWindow_) {
        ::SendMessage(keyWindow_, msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    if (msg->message == WM_KEYUP && msg->wParam == VK_RETURN) OnOK();
    return SchematicDialog::PreTranslateMessage(msg);
}

void EditParameterDialog::OnOK() {
    // The panel must store its value while it still exists; OnDestroy destroys it later. OnCancel
    // leaves this step out.
    if (valueEditor_ && valueEditable_) ::SendMessage(valueEditor_, kPanelStore, 0, 0);
    ReadBack();
    EndDialog(IDOK);
}

void EditParameterDialog::OnCancel() {
    ReadBack();
    EndDialog(IDCANCEL);
}

// Fills type_ and name_ from the controls for the caller, on cancel as well, so only the dialog's
// result tells whether they were accepted.
void EditParameterDialog::ReadBack() {
    // Read as the dialog closes, whichever button closed it.
    type_ = SelectedData(::GetDlgItem(m_hWnd, IDC_SC_PARAM_TYPE_COMBO));
    // Holds 255 characters and the terminator; a longer name is cut.
    char text[256] = {};
    ::GetDlgItemText(m_hWnd, IDC_SC_PARAM_NAME_EDIT, text, sizeof text);
    name_ = text;
}

void EditParameterDialog::OnDestroy() {
    // The panel gets kPanelDrop before its window goes, the same order as in ApplyTypeChange, and
    // before the base class handles the destruction.
    if (valueEditor_) {
        ::SendMessage(valueEditor_, kPanelDrop, 0, 0);
        ::DestroyWindow(valueEditor_);
        valueEditor_ = nullptr;
    }
    SchematicDialog::OnDestroy();
}
