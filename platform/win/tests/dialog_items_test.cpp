// The dialog-item helpers and a dialog's colours.
#include "control_helpers.h"
#include "dialog_helpers.h"

using namespace dtest;

namespace {

// Reaches a dialog's controls by id to read and write text and integers, set checks and radio
// ranges, and send messages, then checks which brush paints the backgrounds. Each test builds a
// modeless dialog under the fixture's owner window, calls into it directly with no modal script,
// and destroys it at the end. The first two tests pass no dialog procedure; the colour test goes
// through HookProc, whose Hooks must outlive the dialog.
class DialogItems : public OwnerFixture {};

TEST_F(DialogItems, NumbersReadAndWrittenThroughItemText) {
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), owner_, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    // The limits sit on both sides of 32 bits: 4294967295 still reads as unsigned and one more
    // fails, while signed 2147483648 fails but -2147483648 fits and returns as the bits
    // 0x80000000. A failed read gives 0, so the flag alone tells it from a real zero.
    const Case cases[] = {
        {"42", FALSE, TRUE, 42},         {"  42  ", FALSE, TRUE, 42},    {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {"-5", FALSE, FALSE, 0},         {"+7", TRUE, TRUE, 7},          {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0}, {"2147483648", TRUE, FALSE, 0}, {"-2147483648", TRUE, TRUE, 0x80000000u},
        {"12a", FALSE, FALSE, 0},        {"", FALSE, FALSE, 0},          {"-", TRUE, FALSE, 0},
        {"1 2", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SetDlgItemText(dlg, 1001, c.text));
        // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails the comparison
        // below.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 1001, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    char text[32];
    SetDlgItemInt(dlg, 1001, static_cast<UINT>(-12), TRUE);
    GetDlgItemText(dlg, 1001, text, sizeof text);
    EXPECT_STREQ(text, "-12");
    // The same bits written as unsigned: 4294967296 - 12 = 4294967284.
    SetDlgItemInt(dlg, 1001, static_cast<UINT>(-12), FALSE);
    GetDlgItemText(dlg, 1001, text, sizeof text);
    EXPECT_STREQ(text, "4294967284");
    BOOL ok = TRUE;
    EXPECT_EQ(GetDlgItemInt(dlg, 4242, &ok, TRUE), 0u);
    EXPECT_FALSE(ok) << "no such item";
    EXPECT_FALSE(SetDlgItemText(dlg, 4242, "x"));
    EXPECT_EQ(GetDlgItemText(dlg, 4242, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    // Three bytes hold two characters and the terminator, so the ten digits left by the write
    // above are cut to two.
    EXPECT_EQ(GetDlgItemText(dlg, 1001, text, 3), 2u) << "cut to the buffer";
    DestroyWindow(dlg);
}

TEST_F(DialogItems, ButtonChecksByIdAndRadioRanges) {
    WinDialogTemplate t(WS_POPUP, 0, 0, 100, 80, "Checks");
    for (WORD id = 21; id <= 24; ++id)
        t.Item(WinDlgNameOrId::Ordinal(0x80), "r", id, WS_VISIBLE | BS_RADIOBUTTON, 4, static_cast<short>(id * 2), 40,
               10);
    t.Item(WinDlgNameOrId::Ordinal(0x80), "c", 30, WS_VISIBLE | BS_AUTO3STATE, 50, 4, 40, 10);
    HWND dlg = CreateDialogIndirectParam(nullptr, t.Get(), owner_, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(CheckDlgButton(dlg, 30, BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 30), static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_FALSE(CheckDlgButton(dlg, 99, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 99), 0u);
    // Checked beforehand although it lies outside the range 21 to 23, so the loop can show that
    // CheckRadioButton leaves it alone.
    CheckDlgButton(dlg, 24, BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(dlg, 21, 23, 22));
    for (int id = 21; id <= 24; ++id)
        EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == 22 || id == 24 ? 1u : 0u) << "only the range changes: " << id;
    EXPECT_FALSE(CheckRadioButton(dlg, 100, 200, 150));
    EXPECT_EQ(SendDlgItemMessage(dlg, 21, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessage(dlg, 99, BM_GETCHECK, 0, 0), 0);
    DestroyWindow(dlg);
}

TEST_F(DialogItems, DialogColourPaintsTheBackgroundAndStaticsFollowTheProcedure) {
    struct Case {
        const char* name;
        COLORREF dialogColour;  // CLR_INVALID: the procedure leaves colours alone
        std::uint32_t background;
    };
    const Case cases[] = {
        {"default face colour", CLR_INVALID, ctltest::FromColorRef(GetSysColor(COLOR_BTNFACE))},
        {"grey of the procedure", RGB(176, 176, 176), 0xB0B0B0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog paints with this brush while it lives, so the brush is deleted only after
        // DestroyWindow.
        HBRUSH brush = c.dialogColour == CLR_INVALID ? nullptr : CreateSolidBrush(c.dialogColour);
        Hooks hooks;
        hooks.answer = [&](HWND, UINT msg, WPARAM w, LPARAM) -> INT_PTR {
            if (msg == WM_INITDIALOG) return TRUE;
            // For these messages the brush itself is the procedure's return value, and wParam
            // carries the device context. SetBkColor covers the cells behind the label's text,
            // which the brush does not fill.
            if (brush && (msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC)) {
                SetBkColor(reinterpret_cast<HDC>(w), c.dialogColour);
                return reinterpret_cast<INT_PTR>(brush);
            }
            return FALSE;
        };
        WinDialogTemplate t(WS_POPUP | WS_VISIBLE, 0, 0, 120, 60, "Grey");
        t.Item(WinDlgNameOrId::Ordinal(0x82), "Label", 10, WS_VISIBLE, 4, 4, 60, 10);
        HWND dlg = CreateDialogIndirectParam(nullptr, t.Get(), owner_, HookProc, Param(hooks));
        ASSERT_NE(dlg, nullptr);
        WinPumpMessages();
        EXPECT_EQ(ctltest::ClientPixel(dlg, 150, 60), c.background) << "dialog background";
        HWND label = GetDlgItem(dlg, 10);
        RECT lr = ClientRectOf(label);
        // The bottom right corner lies away from the left-aligned text, so the pixel shows
        // background.
        EXPECT_EQ(ctltest::ClientPixel(label, lr.right - 1, lr.bottom - 1), c.background) << "the static's background";
        DestroyWindow(dlg);
        if (brush) DeleteObject(brush);
    }
}

}  // namespace
