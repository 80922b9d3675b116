// ZelkEdit: the character filter by edit style, Enter, the value
// conversions and float formats, ranges and colours.
#include <cstring>
#include <string>

#include "controls/ZelkEdit.h"
#include "ctl_helpers.h"

namespace {

// The control is 200 x 24. ES_AUTOHSCROLL lets typed text grow past the visible width; without it
// the edit control would refuse characters that no longer fit, and a test could mistake that for
// the filter.
struct EditFixture : ::testing::Test {
    ctl::Host host;
    ZelkEdit edit;
    void SetUp() override {
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 210, 34), &host, 5));
    }
    std::string Text() {
        char buf[600] = {};
        edit.GetWindowText(buf, sizeof buf);
        return buf;
    }
    // Sends WM_CHAR straight to the control, so typing works whether or not it has the focus. The
    // cast keeps a char above 127 from becoming a huge value through sign extension.
    void Type(const std::string& chars) {
        for (char c : chars) edit.SendMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
    }
};

}  // namespace

TEST_F(EditFixture, TheFilterTakesWhatItsStyleAllows) {
    // In "1.5.2,3,4-m" the second "." and the second "," are dropped, and so is "-", which leaves
    // "1.52,34m". Backspace passes the filter: "12", back, "4" gives "14". kIntegerOrM takes the
    // small "m" but not "M". In "1\r2" the Enter gives the focus away, yet the "2" still arrives
    // because it is sent directly.
    struct Case {
        int style;
        const char* typed;
        const char* shown;
    } cases[] = {
        {ZelkEdit::kInteger, "12-m3a", "123"},
        {ZelkEdit::kInteger, "12\b4", "14"},
        {ZelkEdit::kIntegerOrM, "12m-M.", "12m"},
        {ZelkEdit::kFloat, "1.5", "1.5"},
        {ZelkEdit::kFloat, "1.5.2,3,4-m", "1.52,34m"},  // one "." and one ","
        {ZelkEdit::kSignedFloat, "-1-.5.-", "-1-.5-"},  // "-" anywhere, more than once
        {ZelkEdit::kAnyCharacter, "ab-.,m", "ab-.,m"},
        {3, "x-1", "x-1"},  // no known style: anything
        {ZelkEdit::kInteger, "1\r2", "12"},
        {ZelkEdit::kSignedFloat, "\r", ""},
        {ZelkEdit::kAnyCharacter, "a\rb", "ab"},  // Enter never inserts
    };
    for (const Case& c : cases) {
        // The text is emptied first because a "." or "," left from the last case would use up the
        // one allowed.
        edit.SetWindowText("");
        edit.SetEditStyle(c.style);
        EXPECT_EQ(edit.GetEditStyle(), c.style);
        Type(c.typed);
        EXPECT_EQ(Text(), c.shown) << "style " << c.style << " typing " << c.typed;
    }
}

TEST_F(EditFixture, EnterGivesTheFocusToTheParent) {
    edit.SetFocus();
    // Fatal, because if the edit never had the focus, finding it on the host afterwards would
    // prove nothing.
    ASSERT_EQ(::GetFocus(), edit.m_hWnd);
    edit.SetWindowText("7");
    Type("\r");
    EXPECT_EQ(::GetFocus(), host.m_hWnd);
    EXPECT_EQ(Text(), "7");
}

TEST_F(EditFixture, FloatFormats) {
    // -1 leaves a part out of the format. With a width but no precision the dot remains, and C
    // reads "%6.f" as no decimals: 12.25 becomes "12" padded to six. With both left out, "%f"
    // prints its usual six decimals. -1.25 is an exact tie and goes to the even digit, -1.2.
    struct Case {
        int width, precision;
        float value;
        const char* format;
        const char* shown;
    } cases[] = {
        {-1, 3, 0.5f, "%.3f", "0.500"},  // the defaults
        {6, -1, 12.25f, "%6.f", "    12"}, {-1, -1, 12.25f, "%f", "12.250000"}, {8, 2, 3.14159f, "%8.2f", "    3.14"},
        {-1, 0, 2.75f, "%.0f", "3"},       {4, 1, -1.25f, "%4.1f", "-1.2"},
    };
    int w = 0, p = 0;
    // Read before the loop below, which overwrites the defaults.
    edit.GetFloatPrecision(&w, &p);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(p, 3);
    for (const Case& c : cases) {
        edit.SetFloatPrecision(c.width, c.precision);
        EXPECT_EQ(edit.FloatFormat(), c.format);
        edit.SetFloatValue(c.value);
        EXPECT_EQ(Text(), c.shown) << c.format;
    }
}

TEST_F(EditFixture, ReadingValues) {
    // The number at the start counts and the rest is ignored: "12abc" gives 12, and "3.9" stops at
    // the dot and gives 3. Leading blanks are skipped. Without a number the answer is 0 and the
    // caller's variable keeps its old value, here -99.
    struct IntCase {
        const char* text;
        int ok, value;
    } ints[] = {{"12abc", 1, 12}, {"", 0, -99}, {"abc", 0, -99}, {"-7", 1, -7}, {"  42", 1, 42}, {"3.9", 1, 3}};
    for (const IntCase& c : ints) {
        edit.SetWindowText(c.text);
        int v = -99;
        EXPECT_EQ(edit.GetIntValue(&v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    struct FloatCase {
        const char* text;
        int ok;
        float value;
    } floats[] = {{"1.5x", 1, 1.5f}, {"", 0, -9.f}, {"-0.25", 1, -0.25f}, {"m", 0, -9.f}};
    for (const FloatCase& c : floats) {
        edit.SetWindowText(c.text);
        float v = -9.f;
        EXPECT_EQ(edit.GetFloatValue(&v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    edit.SetIntValue(-305);
    EXPECT_EQ(Text(), "-305");
    // Only the first 511 characters are read.
    edit.SetWindowText((std::string(511, ' ') + "5").c_str());
    int v = -1;
    // The "5" is character 512, one past the limit, so nothing but blanks is read and no number is
    // found.
    EXPECT_EQ(edit.GetIntValue(&v), 0);
    EXPECT_EQ(v, -1);
}

TEST_F(EditFixture, StringsAndRanges) {
    edit.SetStringValue("abcdef");
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // The size counts the closing zero, so 4 leaves room for three characters.
    edit.GetStringValue(buf, 4);
    EXPECT_STREQ(buf, "abc");
    std::memset(buf, 'x', sizeof buf);
    edit.GetStringValue(buf, 0);  // no room, not even for the end of the text
    EXPECT_EQ(buf[0], 'x');
    // A null pointer is taken as empty text and clears what was there.
    edit.SetStringValue(nullptr);
    EXPECT_EQ(Text(), "");

    float f1 = 0, f2 = 0;
    // The default range runs from 100 down to 0, so callers cannot count on the first value being
    // the smaller.
    edit.GetFloatRange(&f1, &f2);
    EXPECT_EQ(f1, 100.f);
    EXPECT_EQ(f2, 0.f);
    edit.SetFloatRange(-2.5f, 7.f);
    edit.GetFloatRange(&f1, &f2);
    EXPECT_EQ(f1, -2.5f);
    EXPECT_EQ(f2, 7.f);
    edit.SetIntRange(9, -3);  // kept in the order given, never enforced
    int i1 = 0, i2 = 0;
    edit.GetIntRange(&i1, &i2);
    EXPECT_EQ(i1, 9);
    EXPECT_EQ(i2, -3);
    edit.SetEditStyle(ZelkEdit::kInteger);
    Type("50");
    EXPECT_EQ(Text(), "50");
}

// Windows asks the parent for an edit control's colours. The host has no handler of its own, so
// the answers checked here come from the control, to which the class library passes the request
// back.
TEST_F(EditFixture, ColoursComeFromTheControl) {
    edit.SetTextColor(RGB(0, 0, 0xFF));
    edit.SetBackColor(RGB(0x10, 0x20, 0x30));
    CBrush brush(RGB(0x10, 0x20, 0x30));
    // The control answers with this brush's own handle, not a copy, so the brush has to live for
    // as long as the control may paint with it.
    edit.SetControlBrush(&brush);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    LRESULT answer =
        host.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(answer, reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0xFF));
    EXPECT_EQ(dc.GetBkColor(), RGB(0x10, 0x20, 0x30));
    edit.SetWindowText("WWWW");
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(edit.m_hWnd);
    EXPECT_LOOKS(edit.m_hWnd, "edit-coloured");
    // x 150 lies well to the right of the four letters, so this is plain background. The text
    // itself is looked for in columns 0 to 59.
    EXPECT_EQ(shot.At(150, 10), RGB(0x10, 0x20, 0x30));
    bool ink = false;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y) ink = ink || shot.At(x, y) == RGB(0, 0, 0xFF);
    EXPECT_TRUE(ink);

    // Without a brush the request goes on to the usual colours.
    edit.SetControlBrush(nullptr);
    edit.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_NE(ctl::Shot(edit.m_hWnd).At(150, 10), RGB(0x10, 0x20, 0x30));

    // Erasing fills with the back colour and is reported done.
    ctl::MemImage erased(200, 24, RGB(0xFF, 0xFF, 0xFF));
    // The message is sent directly with a white image the size of the control. The brush is gone
    // by now, so the fill comes from the back colour alone.
    EXPECT_TRUE(edit.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased.dc.m_hDC), 0));
    EXPECT_EQ(erased.At(150, 10), RGB(0x10, 0x20, 0x30));
}
