// "Button": clicks, keys and messages in; check states, notifications to the
// parent and pixels out.
#include "control_helpers.h"

using namespace ctltest;

namespace {

// Puts mouse, key and message input into "Button" windows and compares check states, the
// notifications the parent got, and pixels. Each test makes its own Host, adds buttons with a
// style and an id, acts on them, then reads the outcome through Check, the Host's command record
// or ClientPixel. The record is never cleared here, so comparing the whole list also proves that
// no other notification came for that id. Where a test depends on painting after a change it made
// by message, it pumps before it looks.
constexpr int kButtonId = 101;

LRESULT Check(HWND b) { return SendMessage(b, BM_GETCHECK, 0, 0); }

TEST(ButtonControl, AutoCheckBoxClickedTwiceReadsOneThenZeroWithTwoClicks) {
    Host host;
    HWND b = host.Add("Button", "Check", BS_AUTOCHECKBOX, 10, 10, 100, 20, kButtonId);
    Click(b, 5, 10);
    EXPECT_EQ(Check(b), BST_CHECKED);
    // This second click follows at once on the same spot, so its press can be a double click;
    // without BS_NOTIFY it must still count as a plain BN_CLICKED and toggle the box.
    Click(b, 5, 10);
    EXPECT_EQ(Check(b), BST_UNCHECKED);
    EXPECT_EQ(host.Commands(kButtonId), (std::vector<Command>{{kButtonId, BN_CLICKED}, {kButtonId, BN_CLICKED}}));
}

// One row: a style, how often it is clicked, then the BM_GETCHECK value and the number of
// BN_CLICKED expected. The three BS_AUTO3STATE rows follow one cycle, 0 to 1 to 2 and back to 0.
// Manual kinds report the click but leave the state to the parent.
struct ClickCase {
    const char* name;
    DWORD style;
    int clicks;
    LRESULT checkAfter;
    int clickedCount;
};

TEST(ButtonControl, EachKindAnswersClicksAsItsKindDoes) {
    const ClickCase cases[] = {
        {"push", BS_PUSHBUTTON, 1, 0, 1},
        {"default push", BS_DEFPUSHBUTTON, 2, 0, 2},
        {"manual check box keeps its state", BS_CHECKBOX, 1, 0, 1},
        {"manual radio keeps its state", BS_RADIOBUTTON, 1, 0, 1},
        {"auto radio checks", BS_AUTORADIOBUTTON, 2, 1, 2},
        {"auto 3-state after one", BS_AUTO3STATE, 1, 1, 1},
        {"auto 3-state after two", BS_AUTO3STATE, 2, 2, 2},
        {"auto 3-state after three", BS_AUTO3STATE, 3, 0, 3},
        {"push-like auto check", BS_AUTOCHECKBOX | BS_PUSHLIKE, 1, 1, 1},
        {"owner-drawn", BS_OWNERDRAW, 1, 0, 1},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        HWND b = host.Add("Button", "B", c.style, 10, 10, 80, 24, kButtonId);
        for (int i = 0; i < c.clicks; ++i) {
            // Apart in time so that no two clicks make a double click.
            Click(b, 20, 12);
            // A double click needs both presses in the same window, so a press on the host's empty
            // area breaks up the pair.
            Click(host.hwnd(), 300, 200);
        }
        EXPECT_EQ(Check(b), c.checkAfter);
        EXPECT_EQ(host.CountCode(kButtonId, BN_CLICKED), c.clickedCount);
    }
}

TEST(ButtonControl, ReleasedOutsideOrDisabledSendsNothing) {
    Host host;
    HWND b = host.Add("Button", "B", BS_AUTOCHECKBOX, 10, 10, 80, 24, kButtonId);
    MouseTo(b, 20, 12);
    MouseButton(b, 20, 12, true);
    // Masked because BM_GETSTATE also carries the check and focus bits.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    MouseTo(b, 200, 100);  // dragged out: no longer shown pushed
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    // The release at (200, 100) is outside the 80 x 24 button, so the press ends without a toggle
    // or a notification.
    MouseButton(b, 200, 100, false);
    EXPECT_EQ(Check(b), 0);
    EnableWindow(b, FALSE);
    Click(b, 20, 12);
    EXPECT_EQ(Check(b), 0);
    EXPECT_TRUE(host.Commands(kButtonId).empty());
}

// A group box lets the mouse through: a check box made after it, inside
// its frame, takes the clicks made on it, whichever of the two lies on top.
TEST(ButtonControl, AGroupBoxLetsClicksThroughToTheBoxesInsideIt) {
    Host host;
    HWND group = host.Add("Button", "Group", BS_GROUPBOX, 10, 10, 200, 120, 3);
    HWND b = host.Add("Button", "Inside", BS_AUTOCHECKBOX, 30, 40, 100, 20, kButtonId);
    // The group box, made first, is the window found under the point.
    POINT p{35, 50};
    // Host point (35, 50) is (5, 10) inside the check box placed at (30, 40), the same point that
    // is clicked below. WindowFromPoint wants screen coordinates.
    ClientToScreen(host.hwnd(), &p);
    ASSERT_EQ(WindowFromPoint(p), group);
    Click(b, 5, 10);
    EXPECT_EQ(Check(b), BST_CHECKED);
    EXPECT_EQ(host.CountCode(kButtonId, BN_CLICKED), 1);
}

TEST(ButtonControl, SpaceBarClicksTheFocusedButton) {
    Host host;
    HWND b = host.Add("Button", "B", BS_AUTOCHECKBOX, 10, 10, 80, 24, kButtonId);
    SetFocus(b);
    WinInjectKey(VK_SPACE, true);
    Pump();
    // Compared whole, not masked: the box is pushed and focused but not checked while the key is
    // still down.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), static_cast<LRESULT>(BST_PUSHED | BST_FOCUS));
    EXPECT_TRUE(host.Commands(kButtonId).empty());  // the click comes with the release
    WinInjectKey(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Check(b), 1);
    EXPECT_EQ(host.Commands(kButtonId), (std::vector<Command>{{kButtonId, BN_CLICKED}}));
}

TEST(ButtonControl, AutoRadioUnchecksTheOthersOfItsGroupOnly) {
    Host host;
    HWND a = host.Add("Button", "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 1);
    HWND b = host.Add("Button", "B", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 2);
    HWND c = host.Add("Button", "C", BS_AUTORADIOBUTTON, 10, 50, 80, 20, 3);
    // WS_GROUP on A and again here bounds the first group to A, B and C; D starts the next one.
    HWND d = host.Add("Button", "D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 80, 20, 4);
    // BM_SETCHECK sends no notification, so the click on C is the only command recorded at the
    // end.
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
    Click(c, 5, 10);
    EXPECT_EQ(Check(a), 0);
    EXPECT_EQ(Check(b), 0);
    EXPECT_EQ(Check(c), 1);
    EXPECT_EQ(Check(d), 1);  // another group
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLong(a, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(host.Commands(), (std::vector<Command>{{3, BN_CLICKED}}));
}

TEST(ButtonControl, NotifyStyleReportsDoubleClicksAndFocus) {
    Host host;
    HWND b = host.Add("Button", "B", BS_PUSHBUTTON | BS_NOTIFY, 10, 10, 80, 24, kButtonId);
    HWND other = host.Add("Button", "O", BS_PUSHBUTTON, 10, 50, 80, 24, kButtonId + 1);
    Click(b, 20, 12);
    Click(b, 20, 12);  // the second press is a double click
    SetFocus(other);
    std::vector<Command> got = host.Commands(kButtonId);
    // The first click gives focus, hilite, unhilite and clicked. The second press gives
    // BN_DOUBLECLICKED alone, with no further hilite pair and no second BN_CLICKED.
    std::vector<Command> want{{kButtonId, BN_SETFOCUS}, {kButtonId, BN_HILITE},        {kButtonId, BN_UNHILITE},
                              {kButtonId, BN_CLICKED},  {kButtonId, BN_DOUBLECLICKED}, {kButtonId, BN_KILLFOCUS}};
    EXPECT_EQ(got, want);
}

TEST(ButtonControl, BmClickActsAsAMouseClick) {
    Host host;
    HWND b = host.Add("Button", "B", BS_AUTOCHECKBOX, 10, 10, 80, 24, kButtonId);
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(b), 1);
    EXPECT_EQ(host.Commands(kButtonId), (std::vector<Command>{{kButtonId, BN_CLICKED}}));
    // The message also moves the focus to the button, as a real press does.
    EXPECT_EQ(GetFocus(), b);
}

TEST(ButtonControl, SetCheckOfThreeStateTakesIndeterminateOthersDoNot) {
    Host host;
    HWND three = host.Add("Button", "3", BS_3STATE, 10, 10, 80, 20, 1);
    HWND two = host.Add("Button", "2", BS_CHECKBOX, 10, 30, 80, 20, 2);
    HWND push = host.Add("Button", "P", BS_PUSHBUTTON, 10, 50, 80, 20, 3);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    // A two-state box takes the value 2 as plain checked, while the push button below ignores
    // BM_SETCHECK altogether.
    SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Check(three), BST_INDETERMINATE);
    EXPECT_EQ(Check(two), BST_CHECKED);
    EXPECT_EQ(Check(push), BST_UNCHECKED);
    EXPECT_TRUE(host.Commands().empty());  // setting a state notifies nobody
}

// Owner drawing: what the owner hears while a button is pressed and focused.
struct DrawRec {
    UINT type, action, state;
    HWND item;
};

TEST(ButtonControl, OwnerDrawnButtonAsksTheOwnerWithItsStates) {
    Host host;
    std::vector<DrawRec> draws;
    host.On(WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // The fields are copied because the structure belongs to the sender and is good only while
        // the message is handled.
        draws.push_back(DrawRec{d->CtlType, d->itemAction, d->itemState, d->hwndItem});
        return TRUE;
    });
    HWND b = host.Add("Button", "", BS_OWNERDRAW, 10, 10, 40, 40, kButtonId);
    Pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().type, ODT_BUTTON);
    EXPECT_EQ(draws.back().action, ODA_DRAWENTIRE);
    EXPECT_EQ(draws.back().state, 0u);
    EXPECT_EQ(draws.back().item, b);
    draws.clear();
    MouseTo(b, 5, 5);
    MouseButton(b, 5, 5, true);
    // Focus drawn, then the pressed look.
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].action, ODA_FOCUS);
    EXPECT_EQ(draws[0].state, ODS_FOCUS);
    EXPECT_EQ(draws.back().action, ODA_SELECT);
    EXPECT_EQ(draws.back().state, ODS_SELECTED | ODS_FOCUS);
    MouseButton(b, 5, 5, false);
    EXPECT_EQ(draws.back().state, ODS_FOCUS);
    EnableWindow(b, FALSE);
    Pump();
    // Masked, as only the disabled bit matters here and other state bits may stand beside it.
    EXPECT_EQ(draws.back().state & ODS_DISABLED, ODS_DISABLED);
}

TEST(ButtonControl, StyleRewrittenThroughSetWindowLongTakesEffect) {
    Host host;
    int drawItems = 0;
    host.On(WM_DRAWITEM, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        ++drawItems;
        return TRUE;
    });
    HWND b = host.Add("Button", "B", BS_PUSHBUTTON, 10, 10, 80, 24, kButtonId);
    Pump();
    EXPECT_EQ(drawItems, 0);
    // Owner-drawn (set 0x0B) ...
    SetWindowLong(b, GWL_STYLE, GetWindowLong(b, GWL_STYLE) | 0x0B);
    // SetWindowLong changes the bits only; this asks for the repaint in which the button turns to
    // its owner.
    InvalidateRect(b, nullptr, TRUE);
    Pump();
    EXPECT_EQ(drawItems, 1);
    // ... then a push-like auto check box (clear 0x0B, set 0x1003): clicks toggle it.
    SetWindowLong(b, GWL_STYLE, (GetWindowLong(b, GWL_STYLE) & ~0x0B) | 0x1003);
    Click(b, 20, 12);
    EXPECT_EQ(Check(b), 1);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
    // BM_SETSTYLE rewrites the style too.
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The low word holds the button's own styles, so equality shows that the earlier 0x1003 was
    // replaced, not added to.
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0xFFFF, static_cast<LONG>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // Still one: after the owner-drawn kind was cleared, no later paint asked the owner.
    EXPECT_EQ(drawItems, 1);
}

TEST(ButtonControl, ColoursComeFromTheParent) {
    Host host;
    // Three equal bytes read the same in a COLORREF (0x00BBGGRR) and in a pixel (0xRRGGBB), so no
    // conversion is needed; system colours go through FromColorRef instead.
    HBRUSH grey = CreateSolidBrush(RGB(0x9E, 0x9E, 0x9E));
    int staticAsks = 0, buttonAsks = 0;
    host.On(WM_CTLCOLORSTATIC, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        ++staticAsks;
        return reinterpret_cast<LRESULT>(grey);
    });
    host.On(WM_CTLCOLORBTN, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        ++buttonAsks;
        return reinterpret_cast<LRESULT>(grey);
    });
    HWND check = host.Add("Button", "Check", BS_AUTOCHECKBOX, 10, 10, 120, 20, 1);
    HWND push = host.Add("Button", "Push", BS_DEFPUSHBUTTON, 10, 40, 80, 24, 2);
    HWND group = host.Add("Button", "Group", BS_GROUPBOX, 10, 80, 120, 60, 3);
    Pump();
    // Lower bounds, because a control may ask again each time it paints.
    EXPECT_GE(staticAsks, 2);  // the check box and the group box
    EXPECT_GE(buttonAsks, 1);
    // The check box stands on the brush; the box itself is white inside.
    EXPECT_EQ(ClientPixel(check, 115, 2), 0x9E9E9Eu);
    EXPECT_EQ(ClientPixel(check, 6, 10), 0xFFFFFFu);
    // A default push button: black ring, raised face in the button colour.
    EXPECT_EQ(ClientPixel(push, 0, 0), 0x000000u);
    EXPECT_EQ(ClientPixel(push, 4, 20), FromColorRef(GetSysColor(COLOR_3DFACE)));
    // A group box's caption stands on the brush; its inside is left alone.
    EXPECT_EQ(ClientPixel(group, 6, 2), 0x9E9E9Eu);
    EXPECT_EQ(ClientPixel(group, 60, 40), FromColorRef(GetSysColor(COLOR_3DFACE)));
    // A brush returned from a WM_CTLCOLOR message stays the parent's property, so the test deletes
    // it.
    DeleteObject(grey);
}

TEST(ButtonControl, CheckedBoxShowsItsTickAndFocusShowsAFrame) {
    Host host;
    HWND b = host.Add("Button", "Check", BS_AUTOCHECKBOX, 10, 10, 120, 20, kButtonId);
    Pump();
    // The 13-pixel box is centred in the 20-pixel height: 7 / 2 gives 3. The pixel read is then x
    // = 6, y = 3 + 6 = 9.
    int gy = (20 - 13) / 2;
    // The tick's corner pixel (middle of the 13 x 13 box) is white, then black.
    EXPECT_EQ(ClientPixel(b, 2 + 1 + 3, gy + 2 + 1 + 3), 0xFFFFFFu);
    Click(b, 5, 10);
    EXPECT_EQ(ClientPixel(b, 2 + 1 + 3, gy + 2 + 1 + 3), 0x000000u);
    // Focused: a dotted frame round the text changes pixels beside it.
    std::vector<std::uint32_t> a, c;
    // Taken while the click's focus is still on the button. The strip from x = 15 on lies right of
    // the box, so the tick cannot cause a difference.
    Shot before(b);
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 60; ++x) a.push_back(before.At(x, y));
    SetFocus(nullptr);
    Pump();
    Shot after(b);
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 60; ++x) c.push_back(after.At(x, y));
    EXPECT_NE(a, c);
}

TEST(ButtonControl, BitmapButtonShowsItsImage) {
    Host host;
    HWND b = host.Add("Button", "", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 40, 30, kButtonId);
    HDC screen = GetDC(nullptr);
    // Made from the screen DC because a fresh memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the red.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r{0, 0, 8, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &r, red);
    // The bitmap must leave this DC before the button can select it for drawing.
    SelectObject(mem, old);
    DeleteDC(mem);
    // The return value is the previous image, here none.
    EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    Pump();
    // Centred in 40 x 30, the 8 x 8 image covers x 16 to 23 and y 11 to 18, so (20, 15) falls
    // inside it.
    EXPECT_EQ(ClientPixel(b, 20, 15), 0xFF0000u);
    DeleteObject(red);
    // The window goes first, so the button no longer uses the bitmap when it is deleted.
    DestroyWindow(b);
    DeleteObject(bmp);
}

TEST(ButtonControl, KeepsWorkingWhenSubclassed) {
    Host host;
    HWND b = host.Add("Button", "B", BS_AUTOCHECKBOX, 10, 10, 80, 24, kButtonId);
    // Static because a lambda that is to become a WNDPROC cannot capture; the count is set to zero
    // again in case the test is repeated in one process.
    static WNDPROC base = nullptr;
    static int seen = 0;
    seen = 0;
    base = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONUP) ++seen;
            return CallWindowProc(base, h, m, w, l);
        })));
    // The user data slot belongs to the application: the button must neither keep its own state
    // there nor change the value.
    SetWindowLongPtr(b, GWLP_USERDATA, 1234);
    Click(b, 5, 10);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Check(b), 1);
    EXPECT_EQ(GetWindowLongPtr(b, GWLP_USERDATA), 1234);
}

}  // namespace
