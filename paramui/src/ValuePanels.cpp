// The panels of the engine's value types: float, percentage, angle,
// integer, boolean, string, vector, 2D vector, colour, box and matrix (the
// key panel, a dialog class, lives in KeyPanel.cpp).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PanelKit.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "WyMatrix.h"
#include "paramui/Module.h"
#include "paramui/Qz2UIRes.h"
#include "win/commctrl.h"

using namespace paramui;

namespace {

// Text that reads as no number a float holds ("nan", "inf", an overflow)
// gives 0, as other text that is no number does: it never reaches the value.
float ReadFloat(const std::string& text) {
    // Parsing stops at the first character that can't continue the number, so "1.5abc" reads as
    // 1.5. The panels below take their float fields through here, so a field left empty writes 0
    // rather than keeping the previous value.
    float v = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &v) != 1 || !std::isfinite(v)) v = 0.0f;
    return v;
}

// The call passes an address but no size, so T has to match the layout the parameter holds: float,
// std::int32_t, a Floats<N> or WyMatrix. The value starts zeroed, so a read that writes nothing
// yields zero instead of stack garbage.
template <typename T>
T ValueOf(QzParameterOut* p) {
    T v{};
    p->GetValue(&v, 1);
    return v;
}

// SetValue takes a non-const pointer, hence the cast. The byte count comes from T, which is
// deduced from the argument, so callers cast to the exact stored type first; a double passed by
// mistake would send 8 bytes instead of 4.
template <typename T>
void Write(QzParameterOut* p, const T& v) {
    p->SetValue(const_cast<T*>(&v), static_cast<int>(sizeof(T)));
}

// ---------------------------------------------------------------- float and percentage
INT_PTR CALLBACK FloatPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // This sets the pattern for the panels that follow. Load fills the controls from the parameter
    // given in the message, apply writes the controls into the panel's own parameter, and store
    // writes them into the given one. Cancel changes nothing and is just answered. A message
    // without a given parameter is still answered with 1.
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                // "%g" keeps six significant digits. A value of 1234567 shows as 1.23457e+06, and
                // applying that text writes 1234570.
                SetItemText(h, 1013, Format("%g", static_cast<double>(ValueOf<float>(p))));
                ShowName(h, 1012, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            Write(own, ReadFloat(ItemText(h, 1013, 199)));
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) Write(p, ReadFloat(ItemText(h, 1013, 100)));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// The parameter holds a fraction and the field shows it times 100, so 0.25 loads as "25", and
// apply or store multiplies by 0.01 to get back to 0.25. Both directions have to change together.
INT_PTR CALLBACK PercentagePanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                SetItemText(h, 1013, Format("%g", static_cast<double>(ValueOf<float>(p) * 100.0f)));
                ShowName(h, 1012, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            Write(own, ReadFloat(ItemText(h, 1013, 199)) * 0.01f);
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) Write(p, ReadFloat(ItemText(h, 1013, 100)) * 0.01f);
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- angle
float AngleFromPanel(HWND h) {
    // The angle is split over two fields, whole turns in 1075 and degrees in 1074, and the
    // parameter holds radians. One turn and 90 degrees give 6.2831855 + 1.5707964, about 7.853982.
    // Degrees aren't limited to one turn: 0 turns and 450 degrees give the same angle.
    float degrees = 0.0f;
    int turns = 0;
    degrees = ReadFloat(ItemText(h, 1074, 199));
    if (std::sscanf(ItemText(h, 1075, 199).c_str(), "%d", &turns) != 1) turns = 0;
    return static_cast<float>(turns) * 6.2831855f + degrees * 0.017453292f;
}

// Load splits the radians into the two fields that AngleFromPanel adds up again for apply and
// store.
INT_PTR CALLBACK AnglePanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                float value = ValueOf<float>(p);
                // The cast cuts towards zero, so both parts take the sign of the angle. For
                // -7.853982 the quotient is -1.25, turns becomes -1, and the remainder of about
                // -1.570796 shows as about -90 degrees; the sum in AngleFromPanel then gives the
                // same angle back. Rounding down would give -2 turns and 270 degrees instead.
                int turns = static_cast<int>(value * 0.15915494f);
                float degrees = (value - static_cast<float>(turns) * 6.2831855f) * 57.295776f;
                SetItemText(h, 1075, Format("%d", turns));
                SetItemText(h, 1074, Format("%g", static_cast<double>(degrees)));
                ShowName(h, 1078, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            Write(own, AngleFromPanel(h));
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) Write(p, AngleFromPanel(h));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- integer and boolean
INT_PTR CALLBACK IntegerPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The value is handled as a 32-bit integer throughout. Apply and store parse the same field by
    // different rules, so the same text can give two numbers.
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                SetItemText(h, 1015, Format("%d", ValueOf<std::int32_t>(p)));
                ShowName(h, 1014, p);
            }
            return Answer(h, 1);
        case PPM_APPLY: {
            int v = 0;
            // "%d" reads decimal: "010" gives 10, and "0x10" gives 0 because parsing stops at the
            // x. The "%i" used for store reads them as 8 and 16. Text that doesn't start with a
            // number gives 0.
            if (std::sscanf(ItemText(h, 1015, 199).c_str(), "%d", &v) != 1) v = 0;
            Write(own, static_cast<std::int32_t>(v));
            return Answer(h, 1);
        }
        case PPM_STORE:
            // The stored form accepts "0x" hexadecimal and leading-zero octal.
            if (QzParameterOut* p = GivenParameter(l)) {
                int v = 0;
                if (std::sscanf(ItemText(h, 1015, 100).c_str(), "%i", &v) != 1) v = 0;
                Write(p, static_cast<std::int32_t>(v));
            }
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// The value is a 32-bit integer holding 0 or 1, not a C++ bool, so the writes below send 4 bytes.
INT_PTR CALLBACK BooleanPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                // Exactly 1 ticks the box. Another non-zero value, such as 2, shows as unticked,
                // and applying then writes 0.
                CheckDlgButton(h, 1029, ValueOf<std::int32_t>(p) == 1 ? BST_CHECKED : BST_UNCHECKED);
                ShowName(h, 1028, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            Write(own, static_cast<std::int32_t>(IsDlgButtonChecked(h, 1029) ? 1 : 0));
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l))
                Write(p, static_cast<std::int32_t>(IsDlgButtonChecked(h, 1029) ? 1 : 0));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        case WM_COMMAND:
            // A click is reported to the parent straight away, with this panel's handle in WPARAM.
            // Nothing is written here; the value changes when apply or store arrives.
            if (LOWORD(w) == 1029 && HIWORD(w) == BN_CLICKED)
                SendMessage(GetParent(h), PPM_CHANGED, reinterpret_cast<WPARAM>(h), 0);
            return FALSE;
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- string
// "\n" and "\t" (backslash and a letter) become a line feed and a tab,
// whichever comes first, from left to right.
std::string Unescape(const std::string& text) {
    // "at" is the start of the text not yet copied. Each round copies up to the nearest escape,
    // adds one control character and steps over the two characters of the escape. There is no
    // escape for the backslash itself, so C:\new becomes "C:", a line feed and "ew".
    std::string out;
    std::size_t at = 0;
    for (;;) {
        std::size_t n = text.find("\\n", at), t = text.find("\\t", at);
        if (n == std::string::npos && t == std::string::npos) break;
        // The line feed wins when no tab escape is left or when it comes first. With n at 5 and t
        // at 2 the tab is taken, and the line feed is found again in the next round.
        bool lineFeed = t == std::string::npos || (n != std::string::npos && n <= t);
        std::size_t found = lineFeed ? n : t;
        out.append(text, at, found - at);
        out.push_back(lineFeed ? '\n' : '\t');
        at = found + 2;
    }
    // The tail after the last escape, or the whole text when there was none, is copied here.
    out.append(text, at, std::string::npos);
    return out;
}

// The size counts the terminator, so the stored value is a complete C string, and an empty text
// still stores one byte.
void WriteString(QzParameterOut* p, const std::string& text) {
    p->SetValue(const_cast<char*>(text.c_str()), static_cast<int>(text.size() + 1));
}

// The text of a string parameter, cut at its value's size when it lacks a terminator.
std::string StringOf(QzParameterOut* p) {
    const char* data = static_cast<const char*>(p->GetReadDataPtr(1));
    int size = p->GetDataSize();
    // The size must be checked before the cast below, which would turn a negative number into a
    // huge length.
    if (!data || size <= 0) return {};
    return std::string(data, strnlen(data, static_cast<std::size_t>(size)));
}

// Apply turns the typed escapes into control characters, while store writes the text just as it
// stands in the field. Load shows the value as it is and doesn't turn a line feed back into
// backslash and n.
INT_PTR CALLBACK StringPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                SetItemText(h, 1017, StringOf(p));
                ShowName(h, 1016, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            WriteString(own, Unescape(ItemText(h, 1017, 199)));
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) WriteString(p, ItemText(h, 1017, 256));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- vectors and box
template <int N>
struct Floats {
    // N floats lie in a row without padding, so ValueOf and Write can move the whole struct as the
    // parameter's bytes: 8 for the 2D vector, 12 for the vector, 16 for the colour and 24 for the
    // box.
    float v[N];
};

// The control at ids[i] shows float i, so the order of the id list is the order in memory. N is
// deduced from both arguments, and a list of the wrong length doesn't compile.
template <int N>
void ShowFloats(HWND h, const int (&ids)[N], const Floats<N>& f) {
    for (int i = 0; i < N; ++i) SetItemText(h, ids[i], Format("%g", static_cast<double>(f.v[i])));
}

// Fields are read one by one, so a field with no number sets just its own component to 0.
template <int N>
Floats<N> ReadFloats(HWND h, const int (&ids)[N]) {
    Floats<N> f{};
    for (int i = 0; i < N; ++i) f.v[i] = ReadFloat(ItemText(h, ids[i], 99));
    return f;
}

// Shared message handling for the vector, 2D vector and box panels. The length of the id list
// selects the Floats<N> that is read and written. A foldButton of 0 means the panel can't be
// folded; "hide" lists further controls that are handed to ToggleFold.
template <int N>
INT_PTR FloatsPanel(HWND h, UINT m, WPARAM w, LPARAM l, PanelRecord* record, QzParameterOut* own, const int (&ids)[N],
                    int nameId, int foldButton, const int* hide, int hideCount) {
    switch (m) {
    case PPM_LOAD:
        if (QzParameterOut* p = GivenParameter(l)) {
            ShowFloats(h, ids, ValueOf<Floats<N>>(p));
            ShowName(h, nameId, p);
        }
        return Answer(h, 1);
    case PPM_APPLY:
        Write(own, ReadFloats(h, ids));
        return Answer(h, 1);
    case PPM_STORE:
        if (QzParameterOut* p = GivenParameter(l)) Write(p, ReadFloats(h, ids));
        return Answer(h, 1);
    case PPM_CANCEL:
        return Answer(h, 1);
    case PPM_PREPARE:
        // A panel with a fold button leaves its preparation to PrepareFold. One without it still
        // records its full size if it has a fold record. Screen coordinates are reduced to a size
        // at the origin: a window from (100, 50) to (300, 130) gives {0, 0, 200, 80}.
        if (foldButton) {
            PrepareFold(h, record, foldButton);
        } else if (record->fold) {
            RECT r{};
            GetWindowRect(h, &r);
            record->fold->fullSize = RECT{0, 0, r.right - r.left, r.bottom - r.top};
        }
        return FALSE;
    case WM_COMMAND:
        // The first test matters because BN_CLICKED is 0: without it, a command with id 0 and code
        // 0 would match a panel that has no fold button.
        if (foldButton && LOWORD(w) == foldButton && HIWORD(w) == BN_CLICKED) {
            ToggleFold(h, record, foldButton, hide, hideCount);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The order is that of the floats in the value, not of the ids, so sorting such a list would swap
// components.
constexpr int kVectorIds[3] = {1005, 1002, 1003};
constexpr int kVectorHidden[2] = {1055, 1005};  // the X row would show through the folded panel
// The ids repeat those of the vector panel without a clash, because controls are looked up inside
// the panel's own window.
constexpr int kVector2DIds[2] = {1005, 1002};
constexpr int kBoxIds[6] = {1040, 1038, 1036, 1008, 1130, 1011};

INT_PTR CALLBACK VectorPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* r, QzParameterOut* own) {
        return FloatsPanel(h, m, w, l, r, own, kVectorIds, 1006, 1054, kVectorHidden, 2);
    });
}

INT_PTR CALLBACK Vector2DPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* r, QzParameterOut* own) {
        return FloatsPanel(h, m, w, l, r, own, kVector2DIds, 1006, 0, nullptr, 0);
    });
}

// The box folds through button 1050 but names no extra controls to hide.
INT_PTR CALLBACK BoxPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* r, QzParameterOut* own) {
        return FloatsPanel(h, m, w, l, r, own, kBoxIds, 1035, 1050, nullptr, 0);
    });
}

// ---------------------------------------------------------------- colour
constexpr int kColorEdits[4] = {1044, 1041, 1037, 1032};
// This list runs parallel to kColorEdits: index i is the same channel in both and in the colour's
// floats. DrawSwatch uses the first three as red, green and blue.
constexpr int kColorSpins[4] = {1046, 1023, 1039, 1033};

// The position is in the low word of the result; going through short keeps the sign of a negative
// one. When an up-down control has a buddy window, this message also makes it take its position
// from the buddy's text.
int SpinPosition(HWND h, int id) { return static_cast<short>(LOWORD(SendDlgItemMessage(h, id, UDM_GETPOS, 0, 0))); }

// The factor is 1/255, so position 51 becomes about 0.2 and 255 becomes 1. The numbers come from
// the spin controls, not from the edit fields.
Floats<4> ColourFromPanel(HWND h) {
    Floats<4> c{};
    for (int i = 0; i < 4; ++i) c.v[i] = static_cast<float>(SpinPosition(h, kColorSpins[i])) * 0.003921569f;
    return c;
}

// This just marks the swatch for repainting. The drawing happens later, when WM_DRAWITEM reaches
// ColorPanelProc and DrawSwatch reads the positions of that moment.
void RedrawSwatch(HWND h) { InvalidateRect(GetDlgItem(h, 1034), nullptr, TRUE); }

void DrawSwatch(HWND h, const DRAWITEMSTRUCT* dis) {
    // The fourth channel has no effect on the swatch.
    COLORREF c = RGB(static_cast<BYTE>(SpinPosition(h, kColorSpins[0]) & 0xFF),
                     static_cast<BYTE>(SpinPosition(h, kColorSpins[1]) & 0xFF),
                     static_cast<BYTE>(SpinPosition(h, kColorSpins[2]) & 0xFF));
    // The brush is made anew for each paint and must be deleted, or every repaint would leak a GDI
    // object. The stock brush for the frame isn't ours to delete. The frame comes after the fill,
    // which would otherwise cover it.
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dis->hDC, &dis->rcItem, brush);
    DeleteObject(brush);
    FrameRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

INT_PTR CALLBACK ColorPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* record, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                Floats<4> c = ValueOf<Floats<4>>(p);
                for (int i = 0; i < 4; ++i) {
                    // The cast cuts off the fraction: 0.5 gives 127.5 and so 127, which apply
                    // writes back as about 0.498.
                    int channel = static_cast<int>(c.v[i] * 255.0f);
                    // The low word is the upper limit and the high word the lower one. The range
                    // is set before the position because the control holds a new position to its
                    // current range, and an up-down control starts out with a different one.
                    SendDlgItemMessage(h, kColorSpins[i], UDM_SETRANGE, 0, MAKELPARAM(255, 0));
                    SendDlgItemMessage(h, kColorSpins[i], UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(channel), 0));
                    SetItemText(h, kColorEdits[i], Format("%d", channel));
                }
                RedrawSwatch(h);
                ShowName(h, 1031, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            Write(own, ColourFromPanel(h));
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) Write(p, ColourFromPanel(h));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        case PPM_PREPARE:
            // The results are dropped on purpose; asking lets each spin control take over its
            // buddy's text, if it has one, before the swatch is redrawn.
            for (int id : kColorSpins) SpinPosition(h, id);
            RedrawSwatch(h);
            PrepareFold(h, record, 1053);
            return FALSE;
        case WM_DRAWITEM:
            // For this message WPARAM is the id of the control to draw; other ids are left
            // unhandled.
            if (w == 1034) {
                DrawSwatch(h, reinterpret_cast<const DRAWITEMSTRUCT*>(l));
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY:
            // The notification arrives before the position changes. That does no harm, since the
            // repaint is merely queued and reads the new position later.
            if (reinterpret_cast<const NMHDR*>(l)->code == UDN_DELTAPOS) RedrawSwatch(h);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(w) == 1053 && HIWORD(w) == BN_CLICKED) {
                ToggleFold(h, record, 1053, nullptr, 0);
                return TRUE;
            }
            // Typing in an edit field redraws the swatch too, not just the spin arrows.
            if (HIWORD(w) == EN_CHANGE) RedrawSwatch(h);
            return FALSE;
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- matrix
// Which matrix the last click asked for, shared by every matrix panel.
int gMatrixMode = 0;  // 0 world, 1 local

// Without a parameter the text on show stays as it is.
void ShowMatrix(HWND h, QzParameterOut* p) {
    if (!p) return;
    WyMatrix mx = ValueOf<WyMatrix>(p);
    double e[16];
    for (int i = 0; i < 16; ++i) {
        float v = mx.m[i / 4][i % 4];
        // Rounding noise is shown as plain 0: a rotation by 90 degrees can leave about -4.4e-08
        // where 0 is meant. This affects the text alone, not the matrix. Index 6 is row 1, column
        // 2.
        e[i] = std::fabs(v) < 1e-05f ? 0.0 : static_cast<double>(v);
    }
    SetItemText(h, 1155,
                Format("[%g,%g,%g,%g]\n[%g,%g,%g,%g]\n[%g,%g,%g,%g]\n[%g,%g,%g,%g]", e[0], e[1], e[2], e[3], e[4], e[5],
                       e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]));
}

// The matrix can't be typed; it is copied from an entity picked in the 3D view. A button click
// starts the pick, and the next left click during the pick ends it and writes the panel's own
// parameter. Apply therefore has nothing left to write, and store copies the own value into the
// given parameter.
INT_PTR CALLBACK MatrixPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* record, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_LOAD:
            ShowMatrix(h, GivenParameter(l));
            return Answer(h, 1);
        case PPM_APPLY:
        case PPM_CANCEL:
            return Answer(h, 1);
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) Write(p, ValueOf<WyMatrix>(own));
            return Answer(h, 1);
        case WM_COMMAND:
            if ((LOWORD(w) == 1025 || LOWORD(w) == 1146) && HIWORD(w) == BN_CLICKED) {
                SetItemText(h, 1155, "Pick a 3DEntity in the 3dView");
                // The choice must outlast this message, because the matrix is fetched when the
                // later click ends the pick.
                gMatrixMode = LOWORD(w) == 1146 ? 1 : 0;
                BeginPick(h, record);
                return TRUE;
            }
            return FALSE;
        case WM_LBUTTONDOWN:
            // Clicks outside a pick are none of this panel's business and go on to the default
            // handling.
            if (!record->picking) return FALSE;
            if (QZ_ID id = AskPick(h, record)) {
                QzObject* o = QzGetObject(id);
                // The id may name no live object, and the casts below hold only for 3D entities.
                // The class filter guards them, so it has to stay QZCID_3DENTITY or a class
                // derived from it.
                if (o && QzIsChildClassOf(o, record->classFilter)) {
                    WyMatrix mx;
                    if (gMatrixMode == 1)
                        static_cast<Qz3dEntity*>(o)->GetLocalMatrix(mx);
                    else
                        static_cast<Qz3dEntity*>(o)->GetWorldMatrix(mx);
                    Write(own, mx);
                }
                // This comes after the write, so a parent that reads the parameter on this message
                // finds the new matrix.
                SendMessage(GetParent(h), PPM_CHANGED, reinterpret_cast<WPARAM>(h), 0);
            }
            // The pick ends even if nothing was hit, with the id of the button that started it.
            // Showing the own value then replaces the prompt, so a miss brings the current matrix
            // back.
            EndPick(h, record, gMatrixMode == 1 ? 1146 : 1025);
            ShowMatrix(h, own);
            return TRUE;
        default:
            return FALSE;
        }
    });
}

}  // namespace

// ---------------------------------------------------------------- creators
HWND CreateFloatPanel(QzParameterOut* p, HWND parent, int) {
    // The creators share one signature and ignore the last int. The last argument to
    // MakePlainPanel is true for the vector, 2D vector, colour and box panels, the ones whose
    // procedures handle PPM_PREPARE, and false for the others.
    return MakePlainPanel(IDD_FLOAT_PANEL, FloatPanelProc, p, parent, 1, false);
}
HWND CreatePercentagePanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_PERCENTAGE_PANEL, PercentagePanelProc, p, parent, 1, false);
}
HWND CreateAnglePanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_ANGLE_PANEL, AnglePanelProc, p, parent, 1, false);
}
HWND CreateIntegerPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_INTEGER_PANEL, IntegerPanelProc, p, parent, 1, false);
}
HWND CreateBooleanPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_BOOLEAN_PANEL, BooleanPanelProc, p, parent, 1, false);
}
HWND CreateStringPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_STRING_PANEL, StringPanelProc, p, parent, 1, false);
}
HWND CreateVectorPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_VECTOR_PANEL, VectorPanelProc, p, parent, 1, true);
}
// True although this panel has no fold button: FloatsPanel then records the full size itself.
HWND CreateVector2DPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_VECTOR2D_PANEL, Vector2DPanelProc, p, parent, 1, true);
}
HWND CreateColorPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_COLOR_PANEL, ColorPanelProc, p, parent, 1, true);
}
HWND CreateBoxPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_BOX_PANEL, BoxPanelProc, p, parent, 1, true);
}
// The class id replaces the 1 that the other creators pass, since this is the one panel here that
// picks an object.
HWND CreateMatrixPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_MATRIX_PANEL, MatrixPanelProc, p, parent, QZCID_3DENTITY, false);
}
