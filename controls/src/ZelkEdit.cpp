// ZelkEdit: the character filter, value conversions and colours.
#include "controls/ZelkEdit.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Filters typing in an edit control by style and converts its text to and from integers, floats
// and strings. The window text is the only store of the value: setters format into it and getters
// parse it afresh. OnChar asks Accepts about each character and passes on the ones allowed. The
// filter covers typed characters only, so text put in by the setters is not checked.
constexpr UINT kEnter = 13;
constexpr UINT kBackspace = 8;
// The longest text read back as a value, as the original buffer held.
constexpr int kValueTextMax = 511;

}  // namespace

ZelkEdit::ZelkEdit() = default;
ZelkEdit::~ZelkEdit() = default;

void ZelkEdit::SetIntValue(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowText(text);
}

// Returns 1 when the text starts with a number, and then 12abc reads as 12. On failure it returns
// 0 and leaves out untouched.
int ZelkEdit::GetIntValue(int* out) {
    char text[kValueTextMax + 1] = {};
    GetWindowText(text, sizeof text);
    int value = 0;
    if (std::sscanf(text, "%d", &value) != 1) return 0;
    if (out) *out = value;
    return 1;
}

// A width or precision of -1 means unset. Width 8 and precision 3 give %8.3f, precision 2 alone
// gives %.2f and neither gives %f; width 8 alone gives %8.f, which prints no decimals.
std::string ZelkEdit::FloatFormat() const {
    std::string format = "%";
    if (m_floatWidth != -1) format += std::to_string(m_floatWidth);
    if (m_floatWidth != -1 || m_floatPrecision != -1) format += ".";
    if (m_floatPrecision != -1) format += std::to_string(m_floatPrecision);
    return format + "f";
}

void ZelkEdit::SetFloatValue(float value) {
    std::string format = FloatFormat();
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(value));
    SetWindowText(text);
}

int ZelkEdit::GetFloatValue(float* out) {
    char text[kValueTextMax + 1] = {};
    GetWindowText(text, sizeof text);
    float value = 0;
    if (std::sscanf(text, "%f", &value) != 1) return 0;
    if (out) *out = value;
    return 1;
}

void ZelkEdit::SetStringValue(const char* text) { SetWindowText(text ? text : ""); }

void ZelkEdit::GetStringValue(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    // Leaves a terminated, empty string even if no text is copied.
    buffer[0] = 0;
    GetWindowText(buffer, size);
}

void ZelkEdit::SetIntRange(int first, int second) {
    m_intRange[0] = first;
    m_intRange[1] = second;
}

void ZelkEdit::GetIntRange(int* first, int* second) const {
    if (first) *first = m_intRange[0];
    if (second) *second = m_intRange[1];
}

void ZelkEdit::SetFloatRange(float first, float second) {
    m_floatRange[0] = first;
    m_floatRange[1] = second;
}

void ZelkEdit::GetFloatRange(float* first, float* second) const {
    if (first) *first = m_floatRange[0];
    if (second) *second = m_floatRange[1];
}

void ZelkEdit::SetFloatPrecision(int width, int precision) {
    m_floatWidth = width;
    m_floatPrecision = precision;
}

void ZelkEdit::GetFloatPrecision(int* width, int* precision) const {
    if (width) *width = m_floatWidth;
    if (precision) *precision = m_floatPrecision;
}

bool ZelkEdit::Accepts(UINT ch) {
    auto integer = [&] { return ch == kBackspace || (ch >= '0' && ch <= '9'); };
    auto integerOrM = [&] { return integer() || ch == 'm'; };
    auto floating = [&] {
        if (ch == '.' || ch == ',') {
            char text[kValueTextMax + 1] = {};
            GetWindowText(text, sizeof text);
            // Each separator may occur once: with 1.5 in the field, another point is refused.
            return std::strchr(text, static_cast<int>(ch)) == nullptr;
        }
        return integerOrM();
    };
    switch (m_editStyle) {
    case kInteger:
        return integer();
    case kIntegerOrM:
        return integerOrM();
    case kFloat:
        return floating();
    case kSignedFloat:
        return ch == '-' || floating();
    default:
        return true;
    }
}

void ZelkEdit::OnChar(UINT ch, UINT, UINT) {
    if (ch == kEnter) {
        // Enter commits by leaving the field, whatever the style.
        if (CWnd* parent = GetParent()) parent->SetFocus();
        return;
    }
    // Default hands the current message on to the edit control; without that call the character is
    // dropped.
    if (Accepts(ch)) Default();
}

BOOL ZelkEdit::OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, GetBackColor());
    return TRUE;
}

// The returned brush is separate from the back colour, so SetBackColor changes the colour set on
// the DC but not this brush.
HBRUSH ZelkEdit::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }
