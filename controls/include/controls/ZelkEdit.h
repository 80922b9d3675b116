// ZelkEdit: a single-line edit that filters typed characters by an edit
// style, converts its text to and from int and float values, colours itself
// from its ZelkControl colours and gives the focus back to its parent on
// Enter. It reports no value changes itself: the host reads the value when
// it needs it (the edit's own EN_* notifications reach the parent as usual).
#pragma once

#include <string>

#include "controls/ZelkControl.h"
#include "mfc/afxctl_std.h"

class ZELKCTL_API ZelkEdit : public CEdit, public ZelkControl {
public:
    // Edit styles: which typed characters are taken.
    static constexpr int kAnyCharacter = 0;
    static constexpr int kInteger = 1;      // digits and backspace
    static constexpr int kIntegerOrM = 2;   // as kInteger, and "m"
    static constexpr int kFloat = 4;        // as kIntegerOrM, one "." and one ","
    static constexpr int kSignedFloat = 8;  // as kFloat, and "-" anywhere

    ZelkEdit();
    ~ZelkEdit() override;

    void SetEditStyle(int style) { m_editStyle = style; }
    int GetEditStyle() const { return m_editStyle; }

    // "%d".
    void SetIntValue(int value);
    // 1 with the value when the text (up to 511 characters) reads as exactly
    // one "%d" value; else 0 and `out` untouched.
    int GetIntValue(int* out);
    // Written with the format the width and precision make (FloatFormat).
    void SetFloatValue(float value);
    // As GetIntValue with "%f".
    int GetFloatValue(float* out);
    // Null sets an empty text.
    void SetStringValue(const char* text);
    // At most size - 1 characters and a terminating zero.
    void GetStringValue(char* buffer, int size);

    // Stored and answered only; no operation enforces them.
    void SetIntRange(int first, int second);
    void GetIntRange(int* first, int* second) const;
    void SetFloatRange(float first, float second);
    void GetFloatRange(float* first, float* second) const;

    // -1 leaves the width, respectively the precision, out of the format.
    void SetFloatPrecision(int width, int precision);
    void GetFloatPrecision(int* width, int* precision) const;
    // "%" [width] ["." if either is set] [precision] "f": "%.3f" by default,
    // "%6.f" for (6, -1), "%f" for (-1, -1).
    std::string FloatFormat() const;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

    // Whether the edit style takes a typed character.
    bool Accepts(UINT ch);

    int m_editStyle = kAnyCharacter;
    int m_intRange[2] = {0, 0};
    float m_floatRange[2] = {100.0f, 0.0f};
    int m_floatWidth = -1;
    int m_floatPrecision = 3;
};
