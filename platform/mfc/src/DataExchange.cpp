// Dialog data exchange and validation: members to controls when a dialog
// opens, controls to members (checked) when it is accepted.
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mfc/afxdlg.h"

namespace {

CString TextOf(HWND h) {
    CString s;
    int n = ::GetWindowTextLength(h);
    LPSTR buf = s.GetBufferSetLength(n);
    ::GetWindowText(h, buf, n + 1);
    // The length is measured anew from the terminating null, since the reported window text length
    // may be larger than the text really copied.
    s.ReleaseBuffer();
    return s;
}

void Tell(CDataExchange*, const char* text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }

// The text as a whole number with blanks around it, or false.
bool ParseInteger(const CString& text, bool isSigned, long long lo, unsigned long long hi, long long* out) {
    const char* s = text.GetString();
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) return false;
    // strtoull accepts a minus sign and wraps the value round, so "-1" would come out as a huge
    // number; it is refused beforehand.
    if (!isSigned && *s == '-') return false;
    // The conversion functions set errno on overflow but never clear it, so an old ERANGE would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long v = 0;
    if (isSigned) {
        v = std::strtoll(s, &end, 10);
    } else {
        unsigned long long u = std::strtoull(s, &end, 10);
        if (u > hi) return false;
        v = static_cast<long long>(u);
    }
    // No digits at all leaves end at s; a value too large even for 64 bits shows up as ERANGE.
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // After trailing blanks the text must end: " 12 " passes, "12 x" does not.
    if (*end) return false;
    // The upper bound is compared as unsigned, so negative values must be kept out of it: -1
    // converted to unsigned would exceed every bound.
    if (isSigned && (v < lo || (v >= 0 && static_cast<unsigned long long>(v) > hi))) return false;
    *out = v;
    return true;
}

bool ParseReal(const CString& text, double* out) {
    const char* s = text.GetString();
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // strtod also reads words such as "inf" and "nan"; the finite test turns them away.
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    *out = v;
    return true;
}

// Shared by the whole-number DDX_Text versions. A missing control leaves value untouched.
// PrepareEditCtrl comes first because it also records the control that Fail will put the focus on.
template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, bool isSigned, long long lo, unsigned long long hi) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(TextOf(h), isSigned, lo, hi, &v)) {
            Tell(dx, "Enter a whole number.");
            // Fail throws, so the assignment below is reached only with a number that fits T.
            dx->Fail();
        }
        value = static_cast<T>(v);
    } else {
        std::string s = std::to_string(value);
        ::SetWindowText(h, s.c_str());
    }
}

template <class T>
void ExchangeReal(CDataExchange* dx, int id, T& value, int digits) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        // The second test is for float only: 1e39 is a valid double but lies above FLT_MAX, about
        // 3.4e38, and could not be stored.
        if (!ParseReal(TextOf(h), &v) || (sizeof(T) < sizeof(double) && std::fabs(v) > FLT_MAX)) {
            Tell(dx, "Enter a number.");
            dx->Fail();
        }
        value = static_cast<T>(v);
    } else {
        char buf[64];
        // The digits are limited to what the type holds reliably: a float of 0.1 appears as "0.1",
        // not with the stray digits it gains when widened to double.
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        ::SetWindowText(h, buf);
    }
}

// Both limits are allowed values. Fail puts the focus on the control prepared last, so a range
// check belongs directly after the DDX call for the same field.
template <class T>
void CheckRange(CDataExchange* dx, T value, T lo, T hi, const char* text) {
    if (!dx->m_bSaveAndValidate) return;  // only what the user entered is checked
    if (value >= lo && value <= hi) return;
    Tell(dx, text);
    dx->Fail();
}

}  // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    // A control that is not found leaves the record of the last one as it was.
    if (!h) return nullptr;
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    // Must follow PrepareCtrl, which resets the flag to FALSE.
    if (h) m_bEditLastControl = TRUE;
    return h;
}

// Never returns normally: the exception ends the exchange, so fields after the failing one are not
// read, while those before it have already been stored.
void CDataExchange::Fail() {
    if (m_hWndLastControl && ::IsWindow(m_hWndLastControl) && m_pDlgWnd && m_pDlgWnd->m_hWnd) {
        // The field that failed takes the focus, its text ready to be typed over.
        ::SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), TRUE);
        // 0 to -1 selects the whole text. Only edits are sent this message.
        if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        value = TextOf(h);
    } else {
        ::SetWindowText(h, value.GetString());
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeInteger(dx, id, value, true, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeInteger(dx, id, value, false, 0, UINT_MAX); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeInteger(dx, id, value, true, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* dx, int id, unsigned long& value) { ExchangeInteger(dx, id, value, false, 0, ULONG_MAX); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, FLT_DIG); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, DBL_DIG); }

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // The exchange runs again for each load and save, but a control can be attached only once. The
    // direction plays no part here.
    if (control.m_hWnd) return;  // bound already
    HWND h = dx->PrepareCtrl(id);
    if (h) control.SubclassWindow(h);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    // The low two bits of the style hold the combo box kind. CBS_DROPDOWNLIST has no edit field,
    // so its text has to come from the selected item.
    bool listOnly = (::GetWindowLong(h, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
    if (dx->m_bSaveAndValidate) {
        if (!listOnly) {
            value = TextOf(h);
            return;
        }
        LRESULT sel = ::SendMessage(h, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR) {
            value.Empty();
            return;
        }
        LRESULT n = ::SendMessage(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        LPSTR buf = value.GetBufferSetLength(n > 0 ? static_cast<int>(n) : 0);
        ::SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
        value.ReleaseBuffer();
    } else if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
        // No item starts with it: the edit shows it (a drop-down list shows nothing).
        if (!listOnly) ::SetWindowText(h, value.GetString());
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        // Without a selection this stores CB_ERR, which is -1; loading -1 again clears the
        // selection, so the state survives a round trip.
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    } else {
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        // As with the combo box, -1 stands for no selection in both directions.
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    } else {
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        // Stores 0, 1 or 2 for unchecked, checked and indeterminate; when loading, anything else
        // is shown as unchecked.
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value), 0);
    }
}

// id names the first button of a group, and value is the position of the checked one: with the
// second of three checked, value is 1. Loading checks the button at that position and clears the
// others, so -1 clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // A group runs until the next control with WS_GROUP. The first button normally carries
        // that style itself, so it is exempt from the test.
        if (h != first && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        // Other controls between the buttons are passed over without being counted, so a label in
        // the group does not shift the positions.
        if (!(::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    char text[96];
    // The message is built in both directions, but CheckRange shows it only when saving.
    std::snprintf(text, sizeof text, "Enter a whole number from %d to %d.", minValue, maxValue);
    CheckRange(dx, value, minValue, maxValue, text);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    char text[96];
    std::snprintf(text, sizeof text, "Enter a whole number from %u to %u.", minValue, maxValue);
    CheckRange(dx, value, minValue, maxValue, text);
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue) {
    char text[96];
    std::snprintf(text, sizeof text, "Enter a whole number from %ld to %ld.", minValue, maxValue);
    CheckRange(dx, value, minValue, maxValue, text);
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue) {
    char text[128];
    std::snprintf(text, sizeof text, "Enter a number from %.*g to %.*g.", FLT_DIG, static_cast<double>(minValue),
                  FLT_DIG, static_cast<double>(maxValue));
    CheckRange(dx, value, minValue, maxValue, text);
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
    char text[128];
    std::snprintf(text, sizeof text, "Enter a number from %.*g to %.*g.", DBL_DIG, minValue, DBL_DIG, maxValue);
    CheckRange(dx, value, minValue, maxValue, text);
}

// When loading, the limit goes to the control prepared last, so this call must directly follow the
// DDX_Text for the same field.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (!dx->m_bSaveAndValidate) {
        // The edit itself takes no more than that.
        if (dx->m_hWndLastControl) ::SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    // Still checked when saving, because the edit's limit applies to typing and not to text the
    // program sets. Exactly maxChars characters are allowed.
    if (value.GetLength() <= maxChars) return;
    char text[96];
    std::snprintf(text, sizeof text, "Enter no more than %d characters.", maxChars);
    Tell(dx, text);
    dx->Fail();
}
