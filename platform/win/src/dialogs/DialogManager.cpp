// The dialog manager's keyboard interface: tab and group order, Enter,
// Escape and mnemonics, with the controls' WM_GETDLGCODE answers deciding
// which keys they keep.
#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

#include "dialogs/DialogInternal.h"
#include "win/windows.h"

namespace winsys::dlg {
namespace {

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
// Shown and enabled by its own style: a dialog still hidden (being made) has usable controls.
bool Usable(HWND h) { return (StyleOf(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }
bool ControlParent(HWND h) { return (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// The controls of a dialog in tab order: its children, with the controls of
// a WS_EX_CONTROLPARENT child in place of that child.
void Collect(HWND parent, std::vector<HWND>* out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ControlParent(c) && (StyleOf(c) & WS_CHILD)) {
            if (Usable(c)) Collect(c, out);
        } else {
            out->push_back(c);
        }
    }
}

// The position of `control` (or of its ancestor that is in the list).
int IndexOf(const std::vector<HWND>& list, HWND control) {
    for (HWND h = control; h; h = (StyleOf(h) & WS_CHILD) ? GetParent(h) : nullptr)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == h) return static_cast<int>(i);
    return -1;
}

bool IsComboBox(HWND h) {
    char cls[16] = {};
    return h && GetClassName(h, cls, sizeof cls) && strcasecmp(cls, "ComboBox") == 0;
}

// What the focused control keeps of this message; an edit inside a combo
// box speaks for the combo box too.
LRESULT DlgCodeFor(HWND ctl, MSG* msg) {
    LRESULT code = SendMessage(ctl, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if ((StyleOf(ctl) & WS_CHILD) && IsComboBox(GetParent(ctl)))
        code |= SendMessage(GetParent(ctl), WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    return code;
}

// WM_COMMAND for a button as if it were clicked: to the button's parent.
void PressButton(HWND dialog, int id, HWND button) {
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    HWND target = button && (StyleOf(button) & WS_CHILD) ? GetParent(button) : dialog;
    SendMessage(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

HWND FindById(HWND dialog, int id) {
    std::vector<HWND> list;
    Collect(dialog, &list);
    for (HWND h : list)
        if (GetDlgCtrlID(h) == id) return h;
    return nullptr;
}

bool KeyDown(HWND dialog, MSG* msg) {
    HWND ctl = msg->hwnd;
    int vk = static_cast<int>(msg->wParam);
    LRESULT code = DlgCodeFor(ctl, msg);
    if (code & DLGC_WANTALLKEYS) return false;
    HWND from = ctl == dialog ? nullptr : ctl;
    switch (vk) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        HWND next = GetNextDlgTabItem(dialog, from, GetKeyState(VK_SHIFT) < 0);
        if (next && next != dialog) DlgSetFocus(dialog, next);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        if (!from) return true;
        HWND next = GetNextDlgGroupItem(dialog, from, vk == VK_LEFT || vk == VK_UP);
        if (next && next != from) DlgSetFocus(dialog, next);
        return true;
    }
    case VK_RETURN: {
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            PressButton(dialog, GetDlgCtrlID(ctl), ctl);
        } else {
            int id = DefaultId(dialog);
            HWND button = FindById(dialog, id);
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
            } else {
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                            reinterpret_cast<LPARAM>(button));
            }
        }
        return true;
    }
    case VK_ESCAPE: {
        HWND cancel = FindById(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
        } else {
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return true;
    }
    default:
        return false;
    }
}

unsigned char Upper(unsigned char c) { return static_cast<unsigned char>(std::toupper(c)); }

// The letter a control's text underlines with '&' ("&&" is a plain '&'), or 0.
unsigned char MnemonicOf(HWND h) {
    if ((SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) && (StyleOf(h) & SS_NOPREFIX) &&
        (StyleOf(h) & BS_TYPEMASK) != BS_GROUPBOX)
        return 0;
    int n = GetWindowTextLength(h);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(h, t.data(), n + 1);
    for (size_t i = 0; i + 1 < t.size() && t[i]; ++i) {
        if (t[i] != '&') continue;
        if (t[i + 1] == '&') {
            ++i;
            continue;
        }
        return Upper(static_cast<unsigned char>(t[i + 1]));
    }
    return 0;
}

bool LabelLike(LRESULT code) {
    return (code & (DLGC_BUTTON | DLGC_STATIC | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) != 0;
}

// A mnemonic was typed: a label gives the focus to the control after it, a
// button is focused and pressed.
bool Mnemonic(HWND dialog, MSG* msg, bool sys) {
    auto ch = static_cast<unsigned char>(msg->wParam);
    if (ch < 0x20) return false;
    if (!sys && (DlgCodeFor(msg->hwnd, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) return false;
    std::vector<HWND> list;
    Collect(dialog, &list);
    if (list.empty()) return false;
    int start = IndexOf(list, msg->hwnd);
    int n = static_cast<int>(list.size());
    for (int k = 1; k <= n; ++k) {
        HWND h = list[static_cast<size_t>((start + k + n) % n)];
        if (!(StyleOf(h) & WS_VISIBLE)) continue;
        LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
        if (!LabelLike(code) || MnemonicOf(h) != Upper(ch)) continue;
        if (!IsWindowEnabled(h)) continue;
        if (code & DLGC_STATIC) {
            // The control the label names is the next usable one that is no label.
            int i = IndexOf(list, h);
            for (int j = 1; j < n; ++j) {
                HWND t = list[static_cast<size_t>((i + j) % n)];
                if (!Usable(t) || (SendMessage(t, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) continue;
                DlgSetFocus(dialog, t);
                return true;
            }
            return true;
        }
        DlgSetFocus(dialog, h);
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            PressButton(dialog, GetDlgCtrlID(h), h);
        } else if ((code & DLGC_RADIOBUTTON) && SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            // An automatic radio button checked itself as the keyboard reached it.
        } else if (code & DLGC_BUTTON) {
            SendMessage(h, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

}  // namespace
}  // namespace winsys::dlg

using namespace winsys::dlg;

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (KeyDown(dialog, msg)) return TRUE;
        break;
    case WM_CHAR:
        if (Mnemonic(dialog, msg, false)) return TRUE;
        break;
    case WM_SYSCHAR:
        if (Mnemonic(dialog, msg, true)) return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    std::vector<HWND> list;
    Collect(dialog, &list);
    int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    int at = control ? IndexOf(list, control) : -1;
    if (at < 0) at = previous ? 0 : n - 1;  // so that the walk starts at the last or the first
    for (int k = 1; k <= n; ++k) {
        int i = previous ? (at - k + 2 * n) % n : (at + k) % n;
        HWND h = list[static_cast<size_t>(i)];
        if ((StyleOf(h) & WS_TABSTOP) && Usable(h)) return h;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    std::vector<HWND> list;
    Collect(dialog, &list);
    int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    int at = control ? IndexOf(list, control) : -1;
    if (at < 0) return list.front();
    // The group runs from the last WS_GROUP at or before the control to the next WS_GROUP.
    int first = at;
    while (first > 0 && !(StyleOf(list[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(StyleOf(list[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int k = 1; k < size; ++k) {
        int i = first + (previous ? (at - first - k + 2 * size) % size : (at - first + k) % size);
        HWND h = list[static_cast<size_t>(i)];
        if (Usable(h)) return h;
    }
    return list[static_cast<size_t>(at)];
}
