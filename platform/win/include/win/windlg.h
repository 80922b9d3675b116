// Dialogs: the dialog class "#32770" and its default procedure, dialogs made
// from templates (compiled resources or bytes in memory), modal and
// modeless, dialog units, the dialog manager's keyboard interface, the
// dialog-item helpers and message boxes.
//
// The three slots of a dialog window's extra bytes (DWLP_MSGRESULT,
// DWLP_DLGPROC, DWLP_USER) held 32 bits on the original platform; here each
// is pointer-sized (8 bytes), as a dialog procedure and the user value are
// often pointers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/windef.h"
#include "win/winuser.h"

// A dialog procedure answers TRUE when it handled a message (the result then
// being DWLP_MSGRESULT), FALSE to leave it to the default handling.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------- dialog styles
constexpr DWORD DS_ABSALIGN = 0x0001;  // x, y are screen coordinates
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;  // a control that cannot be made is left out
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;  // the template names a font
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;  // the modal loop sends the owner no WM_ENTERIDLE
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;  // a child dialog whose controls join its parent's tab order
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

// ---------------------------------------------------------------- window bytes
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
// What a dialog class registered by an application reserves in cbWndExtra.
constexpr int DLGWINDOWEXTRA = 30;

// ---------------------------------------------------------------- messages
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
// DM_GETDEFID answers MAKELONG(id, DC_HASDEFID), or 0 without a default button.
constexpr WORD DC_HASDEFID = 0x534B;

// ---------------------------------------------------------------- templates
// A template in memory has the layout of a compiled one (winres.h, zrcfmt):
// the fixed header below, then the menu, class and caption, the font when
// DS_SETFONT is set, then each item's fixed part followed by its class, text
// and creation data. Strings are single-byte and NUL-terminated and nothing
// is padded, so the fixed parts lie unaligned: copy them out, or build
// templates with WinDialogTemplate below.
#pragma pack(push, 1)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;  // item count
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18, "template headers are 18 bytes");
using LPCDLGTEMPLATE = const DLGTEMPLATE*;

// A class, text or menu in a template built in memory: a name, or a number
// (an ordinal); the built-in control classes have the numbers 0x80 (button)
// ... 0x85 (combo box).
struct WinDlgNameOrId {
    WinDlgNameOrId() = default;
    WinDlgNameOrId(const char* text) : present(text && *text), name(text ? text : "") {}  // NOLINT
    WinDlgNameOrId(const std::string& text) : present(!text.empty()), name(text) {}       // NOLINT
    static WinDlgNameOrId Ordinal(WORD value) {
        WinDlgNameOrId n;
        n.present = true;
        n.isOrdinal = true;
        n.ordinal = value;
        return n;
    }
    bool present = false;
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string name;
};

// Builds a template in memory (this system's own addition): the dialog
// first, then its items in tab order.
class WinDialogTemplate {
public:
    using NameOrId = WinDlgNameOrId;

    // `font` empty: no font (DS_SETFONT is cleared); else DS_SETFONT is set.
    WinDialogTemplate(DWORD style, short x, short y, short cx, short cy, const char* caption,
                      const char* font = "MS Sans Serif", WORD pointSize = 8, DWORD exStyle = 0,
                      const NameOrId& menu = {}, const NameOrId& windowClass = {});
    // One control; `creationData` bytes reach its WM_CREATE (lpCreateParams).
    WinDialogTemplate& Item(const NameOrId& windowClass, const NameOrId& text, WORD id, DWORD style, short x, short y,
                            short cx, short cy, DWORD exStyle = 0, const std::vector<std::uint8_t>& creationData = {});
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(Bytes().data()); }
    const std::vector<std::uint8_t>& Bytes() const;

private:
    struct ItemRec {
        DLGITEMTEMPLATE head;
        NameOrId cls, text;
        std::vector<std::uint8_t> data;
    };
    DLGTEMPLATE head_{};
    NameOrId menu_, class_;
    std::string caption_, font_;
    WORD points_ = 0;
    std::vector<ItemRec> items_;
    mutable std::vector<std::uint8_t> bytes_;
    mutable bool dirty_ = true;
};

// ---------------------------------------------------------------- dialogs
// Modeless: the dialog's window, or null (a missing or malformed template,
// a control that cannot be made, WM_CREATE refused). `parent` is the owner
// of a popup dialog and the parent of a WS_CHILD one.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
inline HWND CreateDialogParam(HINSTANCE i, LPCSTR n, HWND p, DLGPROC d, LPARAM l) {
    return CreateDialogParamA(i, n, p, d, l);
}
inline HWND CreateDialogIndirectParam(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC d, LPARAM l) {
    return CreateDialogIndirectParamA(i, t, p, d, l);
}
inline HWND CreateDialog(HINSTANCE i, LPCSTR n, HWND p, DLGPROC d) { return CreateDialogParamA(i, n, p, d, 0); }
inline HWND CreateDialogIndirect(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC d) {
    return CreateDialogIndirectParamA(i, t, p, d, 0);
}

// Modal: runs the dialog's loop until EndDialog and answers its result; -1
// when the dialog could not be made. The owner (the top-level window of
// `parent`) is disabled while the loop runs, and the loop calls the thread's
// modal script (winmodal.h) with WinModalKind::Dialog when it is idle; a
// script that gives up ends the dialog as Escape would (IDCANCEL). WM_QUIT
// ends the loop too (answer -1) and is posted again for the loop outside.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCSTR n, HWND p, DLGPROC d, LPARAM l) {
    return DialogBoxParamA(i, n, p, d, l);
}
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC d, LPARAM l) {
    return DialogBoxIndirectParamA(i, t, p, d, l);
}
inline INT_PTR DialogBox(HINSTANCE i, LPCSTR n, HWND p, DLGPROC d) { return DialogBoxParamA(i, n, p, d, 0); }
inline INT_PTR DialogBoxIndirect(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC d) {
    return DialogBoxIndirectParamA(i, t, p, d, 0);
}

// Ends a modal dialog with `result` (its loop then destroys it); a modeless
// dialog is only hidden. FALSE for a window that is no dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Dialog units: the dialog's base units are those of its font (averages of
// "A".."Z", "a".."z" and the cell height), except "MS Sans Serif" 8, which
// keeps 6 x 13 so that templates keep their designed pixel sizes. x maps
// as x * baseX / 4 and y as y * baseY / 8, rounded.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of dialogs without a font of their own: MAKELONG(x, y).
LONG GetDialogBaseUnits();

// ---------------------------------------------------------------- the dialog manager
// Takes a message meant for the dialog or one of its controls: Tab and
// Shift+Tab move over the WS_TABSTOP controls (wrapping), the arrows within a
// WS_GROUP, Enter presses the focused push button or the default one (IDOK
// without one), Escape IDCANCEL, Alt+letter (or the letter where the focused
// control takes no characters) the control with that mnemonic; controls keep
// the keys their WM_GETDLGCODE asks for. Every other message of the dialog is
// translated and dispatched. FALSE for a message of another window.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
inline BOOL IsDialogMessage(HWND dialog, LPMSG msg) { return IsDialogMessageA(dialog, msg); }
// The next (or previous) enabled, visible WS_TABSTOP control after `control`
// (null: from the start or the end), wrapping; the controls of a child with
// WS_EX_CONTROLPARENT join the order.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) enabled, visible control of `control`'s group,
// wrapping within the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---------------------------------------------------------------- dialog items
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int max);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
inline UINT GetDlgItemText(HWND d, int id, LPSTR b, int max) { return GetDlgItemTextA(d, id, b, max); }
inline BOOL SetDlgItemText(HWND d, int id, LPCSTR t) { return SetDlgItemTextA(d, id, t); }
// A decimal number (leading and trailing blanks allowed; a sign when
// `isSigned`); *translated FALSE and 0 when the text is no number or does
// not fit.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
