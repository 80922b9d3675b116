// Dialogs made from templates: dialog units and fonts, placing, controls,
// WM_SETFONT and WM_INITDIALOG, menus, child dialogs, the window bytes and
// templates that cannot be used.
#include <cstring>

#include "dialog_helpers.h"
#include "dialogs/DialogTemplate.h"
#include "sys/errors.h"

using namespace dtest;

namespace {

// The base units a face gives, measured the way a user of GDI would.
POINT MeasuredUnits(const char* face, int points) {
    // Points become pixels at 96 dots an inch, and the minus sign asks for character height
    // without internal leading: 8 points give 8 * 96 / 72 = 10.67, rounded to 11, so -11.
    HFONT f = CreateFont(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                         VARIABLE_PITCH | FF_SWISS, face);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE sz{};
    GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The font must leave the DC before it is deleted, and the shared screen DC must get its own
    // font back.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(f);
    // The width is the average of the 52 letters, rounded: dividing by 26 gives twice the average,
    // and adding 1 before halving rounds up. An extent of 338 gives 13 and then 7, for an average
    // of 6.5.
    return POINT{(sz.cx / 26 + 1) / 2, tm.tmHeight};
}

// Adds nothing to the fixture; `owner_`, the window the dialogs below belong to, comes from it.
class DialogCreate : public OwnerFixture {};

TEST_F(DialogCreate, TemplateUnitsBecomePixelsOfItsFont) {
    struct Case {
        const char* face;
        WORD points;
        short cx, cy;
        bool fixedUnits;  // 6 x 13 whatever the face measures
    };
    // The fixed units hold for one face at one size, in any spelling of case. The same face at 10
    // or 6 points is measured like Arial.
    const Case cases[] = {
        {"MS Sans Serif", 8, 250, 62, true},   {"ms sans serif", 8, 486, 201, true},
        {"MS Sans Serif", 10, 250, 62, false}, {"Arial", 8, 261, 178, false},
        {"MS Sans Serif", 6, 100, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        WinDialogTemplate t(WS_POPUP | WS_CAPTION, 0, 0, c.cx, c.cy, "Units", c.face, c.points);
        HWND dlg = CreateDialogIndirectParam(nullptr, t.Get(), owner_, nullptr, 0);
        ASSERT_NE(dlg, nullptr);
        POINT units = c.fixedUnits ? POINT{6, 13} : MeasuredUnits(c.face, c.points);
        // The template gives the size of the client area, so the caption must not be counted.
        RECT client = ClientRectOf(dlg);
        // Four horizontal units make one base width and eight vertical ones a base height, rounded
        // to the nearest pixel: 250 * 6 / 4 = 375 and 62 * 13 / 8 = 100.75, which becomes 101.
        EXPECT_EQ(client.right, MulDiv(c.cx, units.x, 4));
        EXPECT_EQ(client.bottom, MulDiv(c.cy, units.y, 8));
        // A rectangle of 4 by 8 units is exactly one base unit each way, so mapping it gives the
        // base units back.
        RECT r{0, 0, 4, 8};
        EXPECT_TRUE(MapDialogRect(dlg, &r));
        EXPECT_EQ(r.right, units.x);
        EXPECT_EQ(r.bottom, units.y);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogCreate, CompiledPropertyPageKeepsItsPixelSizes) {
    Hooks hooks;
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks));
    ASSERT_NE(dlg, nullptr);
    RECT client = ClientRectOf(dlg);
    EXPECT_EQ(client.right, 375);
    EXPECT_EQ(client.bottom, 101);
    char cls[16] = {};
    GetClassName(dlg, cls, sizeof cls);
    EXPECT_STREQ(cls, "#32770");
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner_);
    // The dialog style shows up as an extended window style, and that is where to look for it.
    EXPECT_TRUE(GetWindowLong(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) << "DS_MODALFRAME";

    struct Item {
        int id;
        const char* cls;
        RECT r;  // in the dialog's client coordinates
    };
    // Listed in the order in which the controls are walked below, so a row's place matters as much
    // as its numbers.
    const Item items[] = {
        {1000, "Static", {11, 15, 56, 28}},       {1001, "Edit", {60, 11, 240, 34}},
        {1002, "Button", {60, 42, 150, 58}},      {IDOK, "Button", {290, 11, 365, 34}},
        {IDCANCEL, "Button", {290, 39, 365, 62}}, {3, "Button", {290, 67, 365, 90}},
    };
    int order = 0;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++order) {
        // Stops before `items` is read past its six rows; the count after the loop catches the
        // opposite case of too few controls.
        ASSERT_LT(order, 6);
        const Item& it = items[order];
        SCOPED_TRACE(it.id);
        EXPECT_EQ(GetDlgCtrlID(c), it.id) << "controls keep the template's order";
        char name[16] = {};
        GetClassName(c, name, sizeof name);
        EXPECT_STREQ(name, it.cls);
        RECT r = ChildRect(c);
        EXPECT_EQ(r.left, it.r.left);
        EXPECT_EQ(r.top, it.r.top);
        EXPECT_EQ(r.right, it.r.right);
        EXPECT_EQ(r.bottom, it.r.bottom);
    }
    EXPECT_EQ(order, 6);
    char text[32] = {};
    // The answer is the length copied, and the text keeps its "&" as written: six characters.
    EXPECT_EQ(GetDlgItemText(dlg, 3, text, sizeof text), 6u);
    EXPECT_STREQ(text, "&Apply");
    DestroyWindow(dlg);
}

TEST_F(DialogCreate, EveryControlGetsTheDialogFontAndInitDialogComesLast) {
    Hooks hooks;
    // The creation parameter reaches a dialog procedure only with WM_INITDIALOG, but this test
    // also wants the WM_SETFONT that comes before it. Early() names the Hooks for that time and is
    // reset as soon as the dialog exists.
    Early() = &hooks;
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks));
    Early() = nullptr;
    ASSERT_NE(dlg, nullptr);
    auto font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONT lf{};
    GetObject(font, sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(lf.lfHeight, -11) << "8 points at 96 dots an inch";
    // Compares handles, so the controls must share the dialog's own font and not merely have an
    // equal one.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0)), font) << GetDlgCtrlID(c);

    // The procedure hears no creation message: the font first, then the initialisation.
    auto seq = hooks.Messages({WM_CREATE, WM_NCCREATE, WM_SETFONT, WM_INITDIALOG});
    ASSERT_EQ(seq, (std::vector<UINT>{WM_SETFONT, WM_INITDIALOG}));
    const Heard* init = nullptr;
    for (const Heard& h : hooks.heard)
        if (h.msg == WM_INITDIALOG) init = &h;
    ASSERT_NE(init, nullptr);
    // wParam names the control that will get the focus if the procedure answers TRUE.
    EXPECT_EQ(reinterpret_cast<HWND>(init->wParam), GetDlgItem(dlg, 1001)) << "the first tab stop";
    EXPECT_EQ(init->lParam, Param(hooks));
    DestroyWindow(dlg);
}

TEST_F(DialogCreate, InitDialogAnswerDecidesTheFocus) {
    struct Case {
        const char* name;
        INT_PTR answer;
        int focusedByProc;  // 0: the procedure sets no focus
        int expected;
    };
    const Case cases[] = {
        {"TRUE focuses the first tab stop", TRUE, 0, 1001},
        {"TRUE wins over the procedure's own choice", TRUE, 3, 1001},
        {"FALSE keeps the procedure's choice", FALSE, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks hooks;
        // Captures the case by reference, which holds because the dialog is destroyed before the
        // loop goes on to the next one.
        hooks.answer = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
            if (msg != WM_INITDIALOG) return Standard(h, msg, w, l);
            // Runs while the dialog is still being initialised. With TRUE the focus is set again
            // afterwards and this choice is lost; with FALSE it stands.
            if (c.focusedByProc) SetFocus(GetDlgItem(h, c.focusedByProc));
            return c.answer;
        };
        HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks));
        ASSERT_NE(dlg, nullptr);
        ShowWindow(dlg, SW_SHOW);
        EXPECT_EQ(GetActiveWindow(), dlg);
        EXPECT_EQ(FocusId(), c.expected);
        // Only 1001 is an edit with text to select; in the last case the focus is on a button.
        if (c.expected == 1001) {
            DWORD from = 0, to = 0;
            SendDlgItemMessage(dlg, 1001, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
            SetFocus(owner_);
            SetFocus(dlg);  // the dialog passes the focus on to the control it had
            EXPECT_EQ(FocusId(), 1001);
            // 0 to 3 is the whole of "abc": the edit got the focus back through the dialog, with
            // its text selected as if reached by Tab.
            SendDlgItemMessage(dlg, 1001, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            EXPECT_EQ(from, 0u);
            EXPECT_EQ(to, 3u) << "a focused edit has its text selected";
        }
        DestroyWindow(dlg);
    }
}

TEST_F(DialogCreate, PopupsCountFromTheirOwnerOrCentreOnTheScreen) {
    struct Case {
        const char* name;
        DWORD style;
        HWND owner;
        POINT expected;  // window's top-left corner on the screen; {-1,-1}: centred
    };
    RECT ownerClient{};
    GetClientRect(owner_, &ownerClient);
    POINT origin{0, 0};
    // Turns the corner of the owner's client area into screen coordinates, the zero point for a
    // popup that has an owner.
    ClientToScreen(owner_, &origin);
    // The template's (20, 16) is in dialog units of 6 by 13: 20 * 6 / 4 = 30 and 16 * 13 / 8 = 26.
    // DS_ABSALIGN and a missing owner both make them count from the screen's corner.
    const Case cases[] = {
        {"owner's client area", 0, owner_, {origin.x + 30, origin.y + 26}},
        {"screen with DS_ABSALIGN", DS_ABSALIGN, owner_, {30, 26}},
        {"screen without owner", 0, nullptr, {30, 26}},
        {"centred", DS_CENTER, owner_, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinDialogTemplate t(WS_POPUP | WS_CAPTION | c.style, 20, 16, 100, 50, "Placed");
        HWND dlg = CreateDialogIndirectParam(nullptr, t.Get(), c.owner, nullptr, 0);
        ASSERT_NE(dlg, nullptr);
        RECT r;
        GetWindowRect(dlg, &r);
        if (c.expected.x < 0) {
            // The whole window is centred, caption included, so its outer size is used here and
            // not the client area.
            EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
            EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
        } else {
            EXPECT_EQ(r.left, c.expected.x);
            EXPECT_EQ(r.top, c.expected.y);
        }
        DestroyWindow(dlg);
    }
}

TEST_F(DialogCreate, ChildDialogIsAPanelOfItsParent) {
    WinDialogTemplate t(WS_CHILD | WS_VISIBLE | DS_CONTROL | WS_CAPTION, 10, 8, 173, 113, nullptr);
    // Ordinal 0x81 is the predefined edit class; a template can name the system controls by
    // number.
    t.Item(WinDlgNameOrId::Ordinal(0x81), "", 11, WS_TABSTOP | WS_BORDER, 4, 4, 50, 12);
    HWND panel = CreateDialogIndirectParam(nullptr, t.Get(), owner_, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GetParent(panel), owner_);
    EXPECT_TRUE(IsWindowVisible(panel));
    DWORD style = static_cast<DWORD>(GetWindowLong(panel, GWL_STYLE));
    EXPECT_FALSE(style & WS_CAPTION) << "DS_CONTROL drops the frame";
    // Lets the Tab key of an outer dialog go into the panel and reach the controls inside.
    EXPECT_TRUE(GetWindowLong(panel, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RECT r = ChildRect(panel);
    // Placed within the parent's client area: 10 * 6 / 4 = 15 and 8 * 13 / 8 = 13.
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 13);
    // With the caption gone the window is as large as its client area: 259.5 rounds to 260 and
    // 183.625 to 184.
    EXPECT_EQ(r.right - r.left, MulDiv(173, 6, 4));
    EXPECT_EQ(r.bottom - r.top, MulDiv(113, 13, 8));
    DestroyWindow(panel);

    WinDialogTemplate orphan(WS_CHILD, 0, 0, 50, 20, nullptr);
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, orphan.Get(), nullptr, nullptr, 0), nullptr)
        << "a child dialog needs a parent";
}

TEST_F(DialogCreate, PopupDialogCarriesItsTemplateMenuBar) {
    HWND bar = CreateDialogParam(nullptr, MAKEINTRESOURCE(131), owner_, nullptr, 0);
    ASSERT_NE(bar, nullptr);
    HMENU menu = GetMenu(bar);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    char text[32] = {};
    GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 1), 201u);
    RECT client = ClientRectOf(bar);
    EXPECT_EQ(client.right, 300);
    // 20 * 13 / 8 = 32.5, rounded up to 33. The window must be taller than that to make room for
    // the bar.
    EXPECT_EQ(client.bottom, MulDiv(20, 13, 8)) << "the bar sits above the template's client area";
    RECT window;
    GetWindowRect(bar, &window);
    EXPECT_GT(window.bottom - window.top, client.bottom);

    DestroyWindow(bar);

    // A command chosen in the bar with the keyboard reaches the dialog.
    Hooks hooks;
    HWND withProc = CreateDialogParam(nullptr, MAKEINTRESOURCE(131), owner_, HookProc, Param(hooks));
    ASSERT_NE(withProc, nullptr);
    ShowWindow(withProc, SW_SHOW);
    EXPECT_EQ(GetFocus(), withProc) << "a dialog without controls keeps the focus itself";
    ScriptRun run;
    // An open menu runs its own loop and would not return to the test, so its keys are prepared
    // beforehand. Alt+F below opens File, then Up moves to the item with id 201 and Return chooses
    // it.
    run.steps = {Key(VK_UP), Key(VK_RETURN)};
    Install(run);
    WinInjectKey(VK_MENU, true);
    Press('F');
    WinInjectKey(VK_MENU, false);
    WinPumpMessages();
    // Takes the script out again, so no later modal loop runs into steps that belong to this test.
    WinSetModalScript({});
    // Both steps were used: the menu opened and stayed open until Return.
    EXPECT_EQ(run.next, 2u);
    ASSERT_FALSE(run.states.empty());
    EXPECT_EQ(run.states[0].kind, WinModalKind::Menu);
    bool exitChosen = false;
    // The command's id is in the low word; the high word has to be left out of the comparison.
    for (const Heard& h : hooks.heard)
        if (h.msg == WM_COMMAND && LOWORD(h.wParam) == 201) exitChosen = true;
    EXPECT_TRUE(exitChosen);
    DestroyWindow(withProc);

    EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(202), owner_, nullptr, 0), nullptr)
        << "a template naming a missing menu makes no dialog";
}

TEST_F(DialogCreate, WindowBytesArePointerSized) {
    Hooks hooks;
    hooks.answer = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
        if (msg == WM_USER + 7) {
            // A dialog procedure's return value says only whether it handled the message. The real
            // answer goes into this slot, followed by TRUE, and this one needs more than 32 bits.
            SetWindowLongPtr(h, DWLP_MSGRESULT, static_cast<LONG_PTR>(0x123456789ABCLL));
            return TRUE;
        }
        if (msg == WM_USER + 8) return FALSE;  // not handled: the default answer
        // The WM_CTLCOLOR messages are an exception: the brush is returned directly and
        // DWLP_MSGRESULT is not used.
        if (msg == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
        return Standard(h, msg, w, l);
    };
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetWindowLongPtr(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&HookProc));
    EXPECT_EQ(GetWindowLongPtr(dlg, DWLP_USER), Param(hooks));
    LONG_PTR big = static_cast<LONG_PTR>(0x7FEDCBA987654321LL);
    SetWindowLongPtr(dlg, DWLP_USER, big);
    EXPECT_EQ(GetWindowLongPtr(dlg, DWLP_USER), big);
    // The slot held the address of the Hooks before, so it is put back before the next message
    // reaches HookProc.
    SetWindowLongPtr(dlg, DWLP_USER, Param(hooks));
    EXPECT_EQ(SendMessage(dlg, WM_USER + 7, 0, 0), static_cast<LRESULT>(0x123456789ABCLL));
    EXPECT_EQ(SendMessage(dlg, WM_USER + 8, 0, 0), 0);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessage(dlg, WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(dlg))),
              GetStockObject(BLACK_BRUSH))
        << "colour answers are the procedure's own return value";
    DestroyWindow(dlg);
}

TEST_F(DialogCreate, UnusableTemplatesMakeNoDialog) {
    // Clears any older error, so the code read below must come from the failed creation.
    SetLastError(0);
    EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(999), owner_, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), 1814u) << "no such resource";
    // A modal dialog reports failure as -1, since 0 can be an ordinary result of EndDialog; the
    // modeless calls give a null window.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(999), owner_, nullptr, 0), -1);
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, nullptr, owner_, nullptr, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, nullptr, owner_, nullptr, 0), -1);

    WinDialogTemplate unknown(WS_POPUP, 0, 0, 80, 40, "x");
    // The first control cannot be made, and without DS_NOFAILCREATE that gives up the whole
    // dialog, the valid button after it included.
    unknown.Item("NoSuchClass", "?", 5, WS_VISIBLE, 2, 2, 20, 10);
    unknown.Item(WinDlgNameOrId::Ordinal(0x80), "OK", IDOK, WS_VISIBLE, 2, 20, 20, 10);
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, unknown.Get(), owner_, nullptr, 0), nullptr);
    // Looks for the dialog by its class and its caption, which no other template in this test
    // uses.
    EXPECT_EQ(FindWindow("#32770", "x"), nullptr) << "the half-made dialog is gone";

    WinDialogTemplate tolerant(WS_POPUP | DS_NOFAILCREATE, 0, 0, 80, 40, "y");
    tolerant.Item("NoSuchClass", "?", 5, WS_VISIBLE, 2, 2, 20, 10);
    tolerant.Item(WinDlgNameOrId::Ordinal(0x80), "OK", IDOK, WS_VISIBLE, 2, 20, 20, 10);
    HWND dlg = CreateDialogIndirectParam(nullptr, tolerant.Get(), owner_, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    // With DS_NOFAILCREATE only the failing control is left out; the button after it is still
    // made.
    EXPECT_EQ(GetDlgItem(dlg, 5), nullptr);
    EXPECT_NE(GetDlgItem(dlg, IDOK), nullptr);
    DestroyWindow(dlg);
}

TEST(DialogTemplateBytes, EveryTruncationIsRefused) {
    // Fills the optional parts as well: menu name, caption, font, a text given as a number, an
    // extended style and creation data. The cuts below then fall inside each of them.
    WinDialogTemplate t(WS_POPUP | WS_CAPTION, 1, 2, 100, 50, "Caption", "Arial", 9, 0, "MENU", {});
    t.Item(WinDlgNameOrId::Ordinal(0x80), "OK", IDOK, WS_TABSTOP, 4, 4, 40, 14);
    t.Item("Edit", WinDlgNameOrId::Ordinal(7), 12, WS_BORDER, 4, 20, 40, 14, WS_EX_CLIENTEDGE, {1, 2, 3});
    const std::vector<std::uint8_t>& bytes = t.Bytes();
    winsys::dlg::DialogTemplate whole;
    ASSERT_TRUE(winsys::dlg::ParseTemplate(bytes.data(), bytes.size(), &whole));
    EXPECT_EQ(whole.caption, "Caption");
    EXPECT_EQ(whole.face, "Arial");
    EXPECT_EQ(whole.points, 9);
    EXPECT_EQ(whole.menu.text, "MENU");
    ASSERT_EQ(whole.items.size(), 2u);
    EXPECT_EQ(whole.items[0].cls.ordinal, 0x80);
    EXPECT_EQ(whole.items[1].text.ordinal, 7);
    EXPECT_EQ(whole.items[1].exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    ASSERT_NE(whole.items[1].data, nullptr);
    EXPECT_EQ(whole.items[1].data[0], 3) << "creation data starts with its size";
    // The size takes the first two bytes, so the data proper begins at index 2.
    EXPECT_EQ(whole.items[1].data[2], 1);
    // Runs from an empty buffer to one that lacks only the last byte. The bytes stay the same and
    // only the stated length shrinks, so the parser must go by that length; a new `part` each time
    // carries nothing over.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        winsys::dlg::DialogTemplate part;
        EXPECT_FALSE(winsys::dlg::ParseTemplate(bytes.data(), cut, &part)) << "cut at " << cut;
    }
}

}  // namespace
