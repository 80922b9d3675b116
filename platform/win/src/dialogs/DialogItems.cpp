// The dialog-item helpers: texts, numbers and button checks of a dialog's
// controls by id.
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "win/windows.h"

// Gives access to a dialog's controls by id, using window messages, so nothing is cached between
// calls. The text, number and check functions look the control up with GetDlgItem and answer 0 or
// FALSE when it is missing. The number functions convert to and from the control's text, while
// CheckRadioButton walks the dialog's direct children instead of looking up one id.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int max) {
    if (!buffer || max <= 0) return 0;
    buffer[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    return static_cast<UINT>(SendMessage(item, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    return SendMessage(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// The answer 0 is both a valid number and the failure value; only `translated` tells them apart,
// so it starts FALSE and turns TRUE after every check has passed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    int n = GetWindowTextLength(item);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(item, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        // An unsigned read refuses either sign, so "+5" fails as "-5" does.
        if (!isSigned) return 0;
        negative = t[i] == '-';
        ++i;
    }
    size_t digits = i;
    unsigned long long v = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        v = v * 10 + static_cast<unsigned>(t[i] - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so a
        // long digit string cannot wrap the 64-bit value.
        if (v > 0xFFFFFFFFull) return 0;  // too large for the answer
        ++i;
    }
    if (i == digits) return 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i != t.size()) return 0;
    UINT out;
    if (isSigned) {
        long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
        // "-2147483648" passes, "2147483648" does not.
        if (s < INT_MIN || s > INT_MAX) return 0;
        out = static_cast<UINT>(static_cast<int>(s));
    } else {
        out = static_cast<UINT>(v);
    }
    if (translated) *translated = TRUE;
    return out;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[16];
    if (isSigned) {
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    } else {
        std::snprintf(buf, sizeof buf, "%u", value);
    }
    return SetDlgItemTextA(dialog, id, buf);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included. If `check` lies outside it, every button in the range is
// cleared and the answer is still TRUE.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!IsWindow(dialog)) return FALSE;
    BOOL found = FALSE;
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(item);
        if (id < first || id > last) continue;
        found = TRUE;
        SendMessage(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return found;
}
