// Dialogs: the "#32770" class and DefDlgProc, dialogs made from templates,
// dialog units, modal loops and EndDialog.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "controls/ControlKit.h"
#include "controls/SystemClasses.h"
#include "dialogs/DialogInternal.h"
#include "dialogs/DialogTemplate.h"
#include "sys/errors.h"
#include "sys/memory.h"
#include "win/windlg.h"
#include "win/winmodal.h"

namespace winsys::dlg {
namespace {

// Messages whose answer is the dialog procedure's own return value rather
// than DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

bool InDialog(HWND dialog, HWND h) { return h && (h == dialog || IsChild(dialog, h)); }

// The first child (searched in depth) with this id.
HWND FindItem(HWND dialog, int id) {
    // A direct child wins over a nested one with the same id. The search then goes down only into
    // children marked WS_EX_CONTROLPARENT, whose controls count as the dialog's own.
    if (HWND h = GetDlgItem(dialog, id)) return h;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            if (HWND h = FindItem(c, id)) return h;
    return nullptr;
}

// Answers 0 for null, so callers can test the DLGC_ bits without checking the handle first.
LRESULT DlgCode(HWND h) { return h ? SendMessage(h, WM_GETDLGCODE, 0, 0) : 0; }

// A push button's kind changed without touching its other style bits.
void SetPushStyle(HWND button, DWORD kind) {
    DWORD style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
    // The low four bits hold the button's kind. When it already fits, no message is sent and the
    // button is not redrawn. Otherwise the other low-word bits go along unchanged, because
    // BM_SETSTYLE replaces them all.
    if ((style & 0x0F) == kind) return;
    SendMessage(button, BM_SETSTYLE, (style & 0xFFF0u) | kind, TRUE);
}

// Keeps the default-button look where Enter would go: on a focused push
// button, else on the dialog's default button.
void CheckDefPushButton(HWND dialog, HWND oldFocus, HWND newFocus) {
    // With no focus before or after, the code goes on, so the default button still gets its look
    // back.
    if (oldFocus == newFocus && newFocus) return;
    // The codes are all read before a style changes, so the tests below see the buttons as they
    // were on entry. A window outside the dialog counts as 0 and is therefore not restyled.
    LRESULT newCode = InDialog(dialog, newFocus) ? DlgCode(newFocus) : 0;
    LRESULT oldCode = InDialog(dialog, oldFocus) ? DlgCode(oldFocus) : 0;
    HWND def = FindItem(dialog, DefaultId(dialog));
    LRESULT defCode = def ? DlgCode(def) : 0;
    // A push button takes the focus: the old one and the dialog's default lose the look and the
    // new one gains it, which leaves one marked button.
    if (newCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        if (oldFocus != newFocus && (oldCode & DLGC_DEFPUSHBUTTON)) SetPushStyle(oldFocus, BS_PUSHBUTTON);
        if (def && def != newFocus && (defCode & DLGC_DEFPUSHBUTTON)) SetPushStyle(def, BS_PUSHBUTTON);
        if (newCode & DLGC_UNDEFPUSHBUTTON) SetPushStyle(newFocus, BS_DEFPUSHBUTTON);
    } else {
        // The focus goes to something else, such as an edit field: a marked button that is not the
        // default is put back to plain, and the default gets the look again.
        if (oldFocus != def && (oldCode & DLGC_DEFPUSHBUTTON)) SetPushStyle(oldFocus, BS_PUSHBUTTON);
        if (def && (defCode & DLGC_UNDEFPUSHBUTTON)) SetPushStyle(def, BS_DEFPUSHBUTTON);
    }
}

void SaveFocus(HWND dialog) {
    HWND f = GetFocus();
    // Focus on the dialog itself or outside it is not recorded, so the control remembered earlier
    // stays remembered.
    if (f && f != dialog && IsChild(dialog, f)) StateOf(dialog)->focusSave = f;
}

// The dialog gained activation or the focus: the control that had it last
// gets it back, else the first tab stop.
void RestoreFocus(HWND dialog) {
    HWND f = GetFocus();
    // Activation and WM_SETFOCUS both lead here. If a child already has the focus, a second pass
    // must not move it or select its text again.
    if (f && f != dialog && IsChild(dialog, f)) return;
    DialogState* s = StateOf(dialog);
    HWND target = s->focusSave;
    // The remembered control may have been destroyed, hidden or disabled in the meantime; the
    // first tab stop then takes its place.
    if (!target || !IsChild(dialog, target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The test of f in the other branch matters: SetFocus on the dialog brings WM_SETFOCUS back to
    // this function, which would otherwise ask for the focus again.
    if (target && target != dialog) {
        DlgSetFocus(dialog, target);
    } else if (f != dialog) {
        SetFocus(dialog);  // nothing to give it to: the dialog keeps the keyboard itself
    }
}

void KeepOnScreen(HWND dialog) {
    // A child dialog is placed in its parent's coordinates, so the screen edges mean nothing for
    // it.
    if (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD) return;
    RECT r;
    GetWindowRect(dialog, &r);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = r.left, y = r.top;
    // Right and bottom are corrected before left and top, so a dialog larger than the screen keeps
    // its top-left corner in view. On a 1024-pixel screen, 900..1100 moves to 824; a 1200-pixel
    // dialog at 0 gives -176 and goes back to 0.
    if (r.right > sw) x -= r.right - sw;
    if (r.bottom > sh) y -= r.bottom - sh;
    x = std::max(0, x);
    y = std::max(0, y);
    if (x != r.left || y != r.top)
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetDefId(HWND dialog, DialogState* s, WORD id) {
    // The old button must be looked up before defId is overwritten.
    HWND old = s->defId ? FindItem(dialog, s->defId) : nullptr;
    s->defId = id;
    // Set even for id 0, which then means "no default button": DM_GETDEFID answers 0 instead of
    // searching the children, and DefaultId falls back to IDOK.
    s->defIdSet = true;
    HWND focus = GetFocus();
    LRESULT focusCode = InDialog(dialog, focus) ? DlgCode(focus) : 0;
    // A focused push button carries the default look whatever the default id is. While one has the
    // focus, only the id changes for the new default, and the button gets its look when the focus
    // moves on.
    bool focusIsPush = (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    HWND next = id ? FindItem(dialog, id) : nullptr;
    if (old && old != next && (DlgCode(old) & DLGC_DEFPUSHBUTTON) && !(focusIsPush && focus == old))
        SetPushStyle(old, BS_PUSHBUTTON);
    if (next && !focusIsPush && (DlgCode(next) & DLGC_UNDEFPUSHBUTTON)) SetPushStyle(next, BS_DEFPUSHBUTTON);
}

// Reached when the dialog has no procedure yet or its procedure returned 0. Messages sent to hwnd
// from here go through that procedure again, so it can still answer them.
LRESULT DefaultHandling(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: {
        // The dialog is asked for its own background brush. WM_CTLCOLORDLG is one of the messages
        // AnswersDirectly lists, so the procedure's return value comes back as the brush.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, brush);
        return 1;
    }
    case WM_SHOWWINDOW:
        // The focus is noted when the dialog is being hidden, while a child may still hold it.
        if (!wp) SaveFocus(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            SaveFocus(hwnd);
        } else {
            RestoreFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(hwnd);
        return 0;
    case WM_CLOSE: {
        // Closing is cancelling: the Cancel button decides, unless it is disabled.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Without a Cancel button the command is posted all the same, with a null handle, so the
        // procedure can still close the dialog. It is posted, not sent, so WM_CLOSE returns before
        // the command is handled.
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
        } else {
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word in lParam means wParam is the control itself. Otherwise wParam is a
        // direction: nonzero goes to the previous tab stop, zero to the next.
        if (LOWORD(static_cast<DWORD_PTR>(lp))) {
            target = reinterpret_cast<HWND>(wp);
        } else {
            HWND f = GetFocus();
            // With the focus outside the dialog or on the dialog itself there is no current
            // control, and the search starts from the beginning.
            if (!InDialog(hwnd, f) || f == hwnd) f = nullptr;
            target = GetNextDlgTabItem(hwnd, f, wp != 0);
        }
        if (target && IsChild(hwnd, target)) DlgSetFocus(hwnd, target);
        return 0;
    }
    case DM_GETDEFID: {
        DialogState* s = StateOf(hwnd);
        if (!s->defIdSet) {
            // A window made without a template: its first default push button.
            for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (DlgCode(c) & DLGC_DEFPUSHBUTTON) return MAKELONG(static_cast<WORD>(GetDlgCtrlID(c)), DC_HASDEFID);
            return 0;
        }
        return s->defId ? MAKELONG(s->defId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        SetDefId(hwnd, StateOf(hwnd), static_cast<WORD>(wp));
        return TRUE;
    case DM_REPOSITION:
        KeepOnScreen(hwnd);
        return 0;
    case WM_GETFONT: {
        // FindState is used so that merely asking for the font does not create dialog state.
        DialogState* s = FindState(hwnd);
        return reinterpret_cast<LRESULT>(s ? s->font : nullptr);
    }
    case WM_SETFONT:
        // The caller keeps ownership of this font. ownedFont is not touched, so the font made from
        // the template is still deleted at the end.
        StateOf(hwnd)->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_NCDESTROY: {
        // The font is deleted last, after the default handling; by WM_NCDESTROY the child windows
        // that used it are gone.
        LRESULT r = DefWindowProc(hwnd, msg, wp, lp);
        if (DialogState* s = FindState(hwnd); s && s->ownedFont) {
            DeleteObject(s->ownedFont);
            s->ownedFont = nullptr;
            s->font = nullptr;
        }
        return r;
    }
    default:
        return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// DLGWINDOWEXTRA reserves the window bytes that DWLP_DLGPROC and DWLP_MSGRESULT address;
// DefDlgProc depends on them.
SystemClassRegistrar g_dialogClass({"#32770", DefDlgProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW,
                                    nullptr});

// ---------------------------------------------------------------- creation

struct Built {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
};

HFONT MakeFont(const DialogTemplate& t) {
    LOGFONTA lf{};
    // Converts points to pixels at 96 dpi; the minus sign asks for character height instead of
    // cell height. 8 points give 10.67, rounded to -11, and a template with size 0 is treated as
    // 8.
    lf.lfHeight = -MulDiv(t.points ? t.points : 8, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Copies one character less than the field holds. lf starts zeroed, so a long face name is cut
    // but still terminated.
    std::strncpy(lf.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height, rounded by MulDiv. With base 6 x 13, 50 units across are 75 pixels and 14 down are
// 22.75, so 23.
int MapX(int v, int base) { return MulDiv(v, base, 4); }
int MapY(int v, int base) { return MulDiv(v, base, 8); }

LPCSTR ClassNameOf(const NameOrOrdinal& cls, std::string* scratch) {
    // An ordinal with no built-in name is passed on as a class atom. For a text name the result
    // points into scratch, which must outlive its use.
    if (cls.isOrdinal) {
        if (const char* n = BuiltInClassName(cls.ordinal)) return n;
        return MAKEINTATOM(cls.ordinal);
    }
    *scratch = cls.text;
    return scratch->c_str();
}

// Where the dialog's window goes (screen or parent coordinates) and its size.
RECT PlaceDialog(const DialogTemplate& t, DWORD style, DWORD exStyle, bool menu, HWND parent, int bx, int by) {
    // The template gives the client size; the frame, and one menu row if there is a menu, are
    // added around it.
    RECT r{0, 0, MapX(t.cx, bx), MapY(t.cy, by)};
    AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    POINT at{MapX(t.x, bx), MapY(t.y, by)};
    if (style & WS_CHILD) {
        // Child dialogs place their window in the parent's client area.
    } else if (t.style & (DS_CENTER | DS_CENTERMOUSE)) {
        // Centring replaces the template's position: a 300-pixel dialog on a 1024-pixel screen
        // starts at 362. With DS_CENTERMOUSE the cursor position then replaces the screen's
        // centre.
        at.x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        at.y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        if (t.style & DS_CENTERMOUSE) {
            POINT c;
            GetCursorPos(&c);
            at = POINT{c.x - w / 2, c.y - h / 2};
        }
    } else if (parent && !(t.style & DS_ABSALIGN)) {
        // A popup's position counts from its owner's client area.
        ClientToScreen(parent, &at);
    }
    return RECT{at.x, at.y, at.x + w, at.y + h};
}

// Parses the template, creates the window, attaches state and procedure, creates the controls,
// sends WM_INITDIALOG, then shows the result. Nearly every step can run foreign code that destroys
// the dialog, hence the repeated IsWindow checks; on failure out comes back with a null hwnd.
Built Build(HINSTANCE instance, const void* bytes, std::size_t size, HWND parent, DLGPROC proc, LPARAM param,
            bool modal) {
    Built out;
    DialogTemplate t;
    if (!ParseTemplate(bytes, size, &t)) {
        SetLastError(ERROR_INVALID_DATA);
        return out;
    }
    // WS_VISIBLE is held back until WM_INITDIALOG has been handled, so the dialog is not seen
    // before its controls are filled in.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_CONTROL) {
        // A dialog inside another: no frame of its own, its controls join the outer tab order.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return out;
    }
    HWND owner = nullptr;
    if (!(style & WS_CHILD) && parent) {
        // A control may be passed as parent, but a popup is owned by a top-level window, so its
        // root is used. For a modal dialog the desktop is dropped, or RunModal would try to
        // disable it.
        owner = GetAncestor(parent, GA_ROOT);
        if (modal && owner == GetDesktopWindow()) owner = nullptr;
    }
    // Until the window exists, font and menu belong to this function, and each early return has to
    // free what it already has.
    HFONT font = t.hasFont ? MakeFont(t) : nullptr;
    int bx = 0, by = 0;
    if (font) {
        FontBaseUnits(font, t.face.c_str(), t.points, &bx, &by);
    } else {
        LONG units = GetDialogBaseUnits();
        bx = LOWORD(static_cast<DWORD>(units));
        by = HIWORD(static_cast<DWORD>(units));
    }
    HMENU menu = nullptr;
    // A child window cannot have a menu bar: its HMENU argument is the control id, so the
    // template's menu is ignored for one.
    if (t.menu.present && !(style & WS_CHILD)) {
        menu = LoadMenuA(instance, t.menu.isOrdinal ? MAKEINTRESOURCEA(t.menu.ordinal) : t.menu.text.c_str());
        if (!menu) {
            if (font) DeleteObject(font);
            return out;
        }
    }
    std::string clsScratch;
    LPCSTR cls = t.cls.present ? ClassNameOf(t.cls, &clsScratch) : "#32770";
    RECT place = PlaceDialog(t, style, exStyle, menu != nullptr, (style & WS_CHILD) ? parent : owner, bx, by);
    HWND hwnd = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, place.left, place.top, place.right - place.left,
                               place.bottom - place.top, (style & WS_CHILD) ? parent : owner,
                               (style & WS_CHILD) ? nullptr : menu, instance, reinterpret_cast<LPVOID>(param));
    if (!hwnd) {
        if (menu) DestroyMenu(menu);
        if (font) DeleteObject(font);
        return out;
    }
    if (menu) {
        // A bar wrapping onto more rows than one takes more room: the client keeps the template's size.
        RECT c;
        GetClientRect(hwnd, &c);
        // If the template asks for 200 pixels of client height and a second menu row takes 20, the
        // client measures 180, dy is 20 and the window grows by that much.
        int dy = MapY(t.cy, by) - (c.bottom - c.top);
        if (dy != 0)
            SetWindowPos(hwnd, nullptr, 0, 0, place.right - place.left, place.bottom - place.top + dy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    DialogState* s = StateOf(hwnd);
    s->baseX = bx;
    s->baseY = by;
    // From here the state owns the font, and WM_NCDESTROY frees it. This comes before the
    // procedure is installed and WM_SETFONT sent, so a dialog destroyed by its own handler still
    // releases it.
    s->ownedFont = font;
    s->font = font;
    SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!IsWindow(hwnd)) return out;
    for (const ItemTemplate& it : t.items) {
        std::string itemCls;
        LPCSTR c = ClassNameOf(it.cls, &itemCls);
        LPCSTR text = it.text.isOrdinal ? MAKEINTRESOURCEA(it.text.ordinal) : it.text.text.c_str();
        int x = MapX(it.x, bx), y = MapY(it.y, by);
        int w = MapX(it.cx, bx), h = MapY(it.cy, by);
        // The item becomes a child of the dialog whatever its template style says, and its id
        // travels in the menu argument. WS_EX_NOPARENTNOTIFY spares the dialog a WM_PARENTNOTIFY
        // for the control.
        HWND ctl = CreateWindowEx(it.exStyle | WS_EX_NOPARENTNOTIFY, c, text, (it.style & ~WS_POPUP) | WS_CHILD, x, y,
                                  w, h, hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), instance,
                                  const_cast<std::uint8_t*>(it.data));
        // Tested before ctl: if the dialog went while the control was being made, there is nothing
        // left to destroy or continue with.
        if (!IsWindow(hwnd)) return out;
        if (!ctl) {
            // DS_NOFAILCREATE accepts a dialog that lacks this control. Without it one failed
            // control gives up the whole dialog, whose destruction also frees the font.
            if (t.style & DS_NOFAILCREATE) continue;
            DestroyWindow(hwnd);
            return out;
        }
        if (font) SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    s = StateOf(hwnd);
    // The template's default push button is the dialog's default until DM_SETDEFID says otherwise.
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (DlgCode(c) & DLGC_DEFPUSHBUTTON) {
            s->defId = static_cast<WORD>(GetDlgCtrlID(c));
            break;
        }
    // Set even if no default push button was found, so that DM_GETDEFID no longer searches the
    // children.
    s->defIdSet = true;
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // A nonzero answer lets the dialog place the focus on first; zero means the procedure has set
    // it itself. first is tested again afterwards, because the handler may have destroyed that
    // control.
    LRESULT wantsFocus = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(hwnd)) return out;
    if (wantsFocus && first && IsChild(hwnd, first)) DlgSetFocus(hwnd, first);
    if (t.style & WS_VISIBLE) {
        ShowWindow(hwnd, (style & WS_CHILD) ? SW_SHOW : SW_SHOWNORMAL);
        if (!IsWindow(hwnd)) return out;
        UpdateWindow(hwnd);
    }
    if ((t.style & DS_SETFOREGROUND) && IsWindowVisible(hwnd)) SetForegroundWindow(hwnd);
    out.hwnd = IsWindow(hwnd) ? hwnd : nullptr;
    out.owner = owner;
    return out;
}

// The bytes of a dialog resource, checked against its size.
bool FindTemplate(HINSTANCE instance, LPCSTR name, const void** bytes, std::size_t* size) {
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res) return false;
    HGLOBAL data = LoadResource(instance, res);
    *bytes = LockResource(data);
    *size = SizeofResource(instance, res);
    return *bytes != nullptr;
}

// A template in memory carries no size: it is read as far as it says.
constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1) / 2;

}  // namespace

// Gives null for a window without dialog state. EndDialog relies on this to refuse such windows,
// whereas StateOf would create the state.
DialogState* FindState(HWND dialog) { return ctl::State<DialogState>(dialog); }

DialogState* StateOf(HWND dialog) {
    if (DialogState* s = FindState(dialog)) return s;
    return ctl::CreateState<DialogState>(dialog);
}

void FontBaseUnits(HFONT font, const char* face, int points, int* baseX, int* baseY) {
    // This fixed pair applies at 8 points only. Other sizes and faces, and a null face, are
    // measured below.
    if (face && points == 8 && (strcasecmp(face, "MS Sans Serif") == 0 || strcasecmp(face, "MS Shell Dlg") == 0)) {
        // The face every template names keeps the units its templates were drawn in.
        *baseX = 6;
        *baseY = 13;
        return;
    }
    HDC dc = GetDC(nullptr);
    // A null font means the system font, which is how GetDialogBaseUnits gets its values.
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{0, 0};
    // The base width is the average over 52 letters, rounded: a total of 338 pixels gives 338 / 26
    // = 13, then (13 + 1) / 2 = 7. The lower bound of 1 keeps a failed measurement from making all
    // sizes zero.
    GetTextExtentPoint32A(dc, kLetters, 52, &sz);
    // The font must be out of the DC before release, since the caller may delete it later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *baseX = std::max(1, static_cast<int>((sz.cx / 26 + 1) / 2));
    *baseY = std::max(1, static_cast<int>(tm.tmHeight));
}

void DlgSetFocus(HWND dialog, HWND control) {
    if (!control || !IsWindow(control)) return;
    HWND old = GetFocus();
    // Done before SetFocus, while the old focus is still known, so the default look has already
    // moved when the new control is told.
    CheckDefPushButton(dialog, old, control);
    SetFocus(control);
    // Focus handlers can send the focus elsewhere. The text is then not selected and the control
    // is not remembered as the last one.
    if (GetFocus() != control) return;
    // Selects the whole text, so that typing replaces it, in controls that say they support
    // selection.
    if (DlgCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
    if (IsChild(dialog, control)) StateOf(dialog)->focusSave = control;
}

int DefaultId(HWND dialog) {
    LRESULT r = SendMessage(dialog, DM_GETDEFID, 0, 0);
    // The high word tells a real answer from none. Without DC_HASDEFID, Enter falls back to IDOK.
    if (HIWORD(static_cast<DWORD_PTR>(r)) == DC_HASDEFID) return LOWORD(static_cast<DWORD_PTR>(r));
    return IDOK;
}

HWND DialogOfControl(HWND control) {
    HWND h = control;
    while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) {
        HWND p = GetParent(h);
        if (!p) break;
        // Climbs past parents that are both WS_EX_CONTROLPARENT and children themselves. For an
        // edit field on such a page inside a popup dialog, the first step goes to the page and the
        // second returns the dialog.
        if (!(GetWindowLong(p, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) || !(GetWindowLong(p, GWL_STYLE) & WS_CHILD))
            return p;
        h = p;
    }
    return h;
}

INT_PTR RunModal(HWND dialog, HWND owner, bool messageBox) {
    // Lives on this stack frame. EndDialog reaches it through s->modal, so that pointer has to be
    // cleared before this function returns.
    ModalRun run;
    DialogState* s = StateOf(dialog);
    s->modal = &run;
    if (s->endedOutsideLoop) {
        // Ended while it was being made (in WM_INITDIALOG): no loop to run.
        run.ended = true;
        run.result = s->endResult;
    }
    // Only an owner that was enabled is disabled and noted. One that was already disabled, by an
    // outer dialog for example, is not enabled by this run when it ends.
    if (!run.ended && owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        run.disabledOwner = owner;
    }
    if (!run.ended && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    if (!run.ended && IsWindow(dialog)) UpdateWindow(dialog);
    LONG_PTR idle = (GetWindowLong(dialog, GWL_STYLE) & DS_NOIDLEMSG)
                        ? -1
                        : static_cast<LONG_PTR>(messageBox ? MSGF_MESSAGEBOX : MSGF_DIALOGBOX);
    {
        WinModalLoop loop(messageBox ? WinModalKind::MessageBox : WinModalKind::Dialog, dialog, owner, idle);
        // ended is tested before a message is fetched, so a dialog that ended in WM_INITDIALOG
        // does not wait for input. EndDialog only sets the flag; the handler that called it
        // finishes first.
        while (!run.ended && IsWindow(dialog)) {
            MSG msg;
            int got = loop.GetMessage(&msg);
            if (got == 0) break;  // WM_QUIT, posted again for the loop outside
            if (got < 0) {
                if (!IsWindow(dialog) || run.ended) break;
                // The script gave up: the dialog ends as Escape would end it.
                HWND cancel = GetDlgItem(dialog, IDCANCEL);
                // The procedure gets the chance to cancel in its own way. If it leaves the dialog
                // running, EndDialog on the next line forces the result IDCANCEL.
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                if (IsWindow(dialog) && !run.ended) EndDialog(dialog, IDCANCEL);
                break;
            }
            // Keyboard navigation such as Tab, Enter and Escape is used up here; what is left is
            // translated and dispatched as usual.
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // EndDialog has normally done this and cleared disabledOwner. This covers the other ways out,
    // such as WM_QUIT or a dialog destroyed directly. It comes before DestroyWindow so that the
    // owner can take the activation.
    if (run.disabledOwner && IsWindow(run.disabledOwner)) EnableWindow(run.disabledOwner, TRUE);
    if (IsWindow(dialog)) {
        // Once detached, an EndDialog call made while the window is being destroyed can no longer
        // alter run.result.
        if (DialogState* s = FindState(dialog)) s->modal = nullptr;
        DestroyWindow(dialog);
    }
    // Without an EndDialog call, as after WM_QUIT, the result is -1, the same value
    // DialogBoxParamA gives when creation fails.
    return run.ended ? run.result : -1;
}

}  // namespace winsys::dlg

using namespace winsys::dlg;

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The procedure is stored once the window exists: creation messages take the default way.
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared first, so a handler that returns TRUE without setting a result answers 0 and not
        // the value left by an earlier message.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(hwnd, msg, wp, lp);
        if (!IsWindow(hwnd)) return r;
        // Nonzero means handled. A handler that stores 5 in DWLP_MSGRESULT and returns TRUE makes
        // SendMessage return 5, while for WM_CTLCOLOREDIT the returned brush itself is the answer.
        // Zero goes on to the default handling.
        if (r) return AnswersDirectly(msg) ? r : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
    }
    return DefaultHandling(hwnd, msg, wp, lp);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const void* bytes = nullptr;
    std::size_t size = 0;
    if (!FindTemplate(instance, name, &bytes, &size)) return nullptr;
    // A modeless dialog leaves its owner enabled and runs no loop: the caller's own loop has to
    // pass messages to IsDialogMessage for the dialog keys to work.
    return Build(instance, bytes, size, parent, proc, param, false).hwnd;
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc, LPARAM param) {
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Build(instance, t, kUnbounded, parent, proc, param, false).hwnd;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const void* bytes = nullptr;
    std::size_t size = 0;
    if (!FindTemplate(instance, name, &bytes, &size)) return -1;
    Built b = Build(instance, bytes, size, parent, proc, param, true);
    // The owner found while building is used, not parent, since parent may be a control inside
    // that owner.
    return b.hwnd ? RunModal(b.hwnd, b.owner, false) : -1;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc, LPARAM param) {
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Built b = Build(instance, t, kUnbounded, parent, proc, param, true);
    return b.hwnd ? RunModal(b.hwnd, b.owner, false) : -1;
}

// Ends a dialog without destroying it. For a modal one RunModal does that when its loop stops; a
// modeless one is merely hidden and still has to be destroyed. False means no such window, or one
// without dialog state.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* s = IsWindow(dialog) ? FindState(dialog) : nullptr;
    if (!s) return FALSE;
    if (ModalRun* run = s->modal) {
        run->ended = true;
        run->result = result;
        // The owner takes the activation back as the dialog goes.
        if (run->disabledOwner && IsWindow(run->disabledOwner)) {
            EnableWindow(run->disabledOwner, TRUE);
            run->disabledOwner = nullptr;
        }
        ShowWindow(dialog, SW_HIDE);
        // Wakes the loop, which may be waiting for a message.
        PostMessage(dialog, WM_NULL, 0, 0);
    } else {
        // No loop is running yet, as in WM_INITDIALOG. The result waits in the state until
        // RunModal picks it up.
        s->endedOutsideLoop = true;
        s->endResult = result;
        ShowWindow(dialog, SW_HIDE);
    }
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect || !IsWindow(dialog)) return FALSE;
    int bx, by;
    DialogState* s = FindState(dialog);
    // baseX is set only for dialogs built from a template; others use the system font's units.
    // With base 6, a left of 10 becomes 15.
    if (s && s->baseX > 0) {
        bx = s->baseX;
        by = s->baseY;
    } else {
        LONG units = GetDialogBaseUnits();
        bx = LOWORD(static_cast<DWORD>(units));
        by = HIWORD(static_cast<DWORD>(units));
    }
    rect->left = MapX(rect->left, bx);
    rect->right = MapX(rect->right, bx);
    rect->top = MapY(rect->top, by);
    rect->bottom = MapY(rect->bottom, by);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    static std::once_flag once;
    static int bx = 8, by = 16;
    // The system font is measured once, even if several threads ask at the same time; later calls
    // return the stored pair. Width goes in the low word and height in the high one, so 8 x 16 is
    // 0x00100008.
    std::call_once(once, [] { FontBaseUnits(nullptr, nullptr, 0, &bx, &by); });
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(bx), static_cast<WORD>(by)));
}
