// "Edit": typing, selection by keys and mouse, limits, margins, alignment,
// read-only and digits-only fields, multi-line text, undo and the clipboard.
#include "control_helpers.h"

using namespace ctltest;

namespace {

// Both the default id in AddEdit and the key by which the tests look up this field's
// notifications; tests with two fields pass ids 1 and 2 instead.
constexpr int kEditId = 301;

// EM_GETSEL writes through both pointers: the start, and the index one past the last selected
// character. Equal values mean a bare caret. The pair is ordered, so it doesn't tell which end the
// caret is at.
std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
}

// The border is added to whatever style is asked for, so the client area is a little smaller than
// w by h.
HWND AddEdit(Host& host, DWORD style, int id = kEditId, int x = 10, int y = 10, int w = 150, int h = 20,
             LPCSTR text = "") {
    return host.Add("Edit", text, style | WS_BORDER, x, y, w, h, id);
}

// Of the five keys in "12a.5", three are digits and give one EN_UPDATE and one EN_CHANGE each; the
// other two leave the text alone and beep.
TEST(EditControl, DigitsOnlyFieldTakesOnlyDigitsWithOneChangePerDigit) {
    Host host;
    HWND e = AddEdit(host, ES_NUMBER | ES_AUTOHSCROLL);
    SetFocus(e);
    host.Clear();
    // The beep count runs on from earlier activity, so the test compares against a value taken
    // just before typing.
    int beeps = WinMessageBeepCount();
    Type("12a.5");
    EXPECT_EQ(WindowText(e), "125");
    EXPECT_EQ(host.CountCode(kEditId, EN_CHANGE), 3);
    EXPECT_EQ(host.CountCode(kEditId, EN_UPDATE), 3);
    EXPECT_EQ(WinMessageBeepCount() - beeps, 2);  // the refused 'a' and '.'
}

// A keyboard that types its text apart: the keys, then the text they make.
void TypeOnDevice(int vk, const char* utf8) {
    // The text goes in between the press and the release, and Pump runs once after all three, so
    // the field has to match text to key from their order. A null utf8 stands for a key that makes
    // no text.
    WinInjectDeviceKey(vk, true);
    if (utf8) WinInjectText(utf8);
    WinInjectDeviceKey(vk, false);
    Pump();
}

// Each stroke must add one byte, however long its UTF-8 form: C3 BC becomes FC and the three bytes
// E2 82 AC become 80, so five strokes leave five characters.
TEST(EditControl, TextTypedApartFromItsKeysArrivesOnceInTheCodePage) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL);
    SetFocus(e);
    const int beeps = WinMessageBeepCount();
    TypeOnDevice('B', "B");
    TypeOnDevice(0, "\xC3\xBC");  // ü: a key without a virtual key of its own
    TypeOnDevice('H', "h");
    TypeOnDevice(VK_SPACE, " ");
    TypeOnDevice(0, "\xE2\x82\xAC");  // €, beyond Latin-1 but in the code page
    EXPECT_EQ(WindowText(e), "B\xFCh \x80");
    EXPECT_EQ(WinMessageBeepCount(), beeps);
    // A letter the code page lacks is refused with a beep, the text kept.
    TypeOnDevice(0, "\xD0\x96");
    // The literal can be written in one piece because 'h' is no hex digit and so ends the \xFC
    // escape; a letter from a to f there would be read as part of it.
    EXPECT_EQ(WindowText(e), "B\xFCh \x80");
    EXPECT_EQ(WinMessageBeepCount(), beeps + 1);
    // Keys that make no text still act: Backspace, and Ctrl+A selects all.
    TypeOnDevice(VK_BACK, nullptr);
    // Backspace takes the euro sign as one character, which leaves the four that Ctrl+A selects
    // below.
    EXPECT_EQ(WindowText(e), "B\xFCh ");
    // Control is pressed outside the stroke and released after it, since TypeOnDevice pumps and
    // the 'A' must be handled while Control is still down.
    WinInjectDeviceKey(VK_CONTROL, true);
    TypeOnDevice('A', nullptr);
    WinInjectDeviceKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 4}));
}

TEST(EditControl, EachChangeSendsUpdateThenChange) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL);
    SetFocus(e);
    // Setting the focus is itself notified with EN_SETFOCUS, which would spoil the exact list
    // compared below.
    host.Clear();
    Type("ab");
    // The whole list is compared, not counts, so that the order is checked: each letter's pair is
    // complete before the next letter's begins.
    EXPECT_EQ(
        host.Commands(kEditId),
        (std::vector<Command>{{kEditId, EN_UPDATE}, {kEditId, EN_CHANGE}, {kEditId, EN_UPDATE}, {kEditId, EN_CHANGE}}));
    host.Clear();
    SendMessage(e, EM_SETSEL, 0, 1);  // a selection alone changes nothing
    EXPECT_TRUE(host.Commands(kEditId).empty());
    // The selection 0 to 1 holds "a", so "ab" becomes "xyb" and the caret stands after the
    // inserted text, at 2.
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xy"));
    EXPECT_EQ(WindowText(e), "xyb");
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));
    SetWindowText(e, "new");
    EXPECT_EQ(
        host.Commands(kEditId),
        (std::vector<Command>{{kEditId, EN_UPDATE}, {kEditId, EN_CHANGE}, {kEditId, EN_UPDATE}, {kEditId, EN_CHANGE}}));
    // Typing had marked the field as modified; SetWindowText clears that mark although it sends
    // the same pair of notifications.
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), FALSE);  // set by the program, not the user
}

TEST(EditControl, FocusNotifiesSetAndKill) {
    Host host;
    HWND a = AddEdit(host, 0, 1);
    HWND b = AddEdit(host, 0, 2, 10, 40);
    SetFocus(a);
    SetFocus(b);
    // The field that loses the focus reports before the one that gains it.
    EXPECT_EQ(host.Commands(), (std::vector<Command>{{1, EN_SETFOCUS}, {1, EN_KILLFOCUS}, {2, EN_SETFOCUS}}));
    EXPECT_EQ(EN_SETFOCUS, 0x100);
    EXPECT_EQ(EN_KILLFOCUS, 0x200);
    EXPECT_EQ(EN_CHANGE, 0x300);
}

// One row of the table: the keys are pressed after "hello world" is typed, so each row starts with
// the caret at 11. The last two members are the selection and text expected afterwards.
struct KeyCase {
    const char* name;
    std::vector<std::pair<int, bool>> keys;  // key, with Shift
    std::pair<DWORD, DWORD> sel;
    const char* text;
};

TEST(EditControl, KeysMoveTheCaretAndExtendTheSelection) {
    // In "left, backspace" the caret goes from 11 to 10 and the 'l' at index 9 is removed, leaving
    // "hello word". In "selection collapses left" the plain Left goes to the selection's start, 9,
    // and not one further to 8.
    const KeyCase cases[] = {
        {"home", {{VK_HOME, false}}, {0, 0}, "hello world"},
        {"shift+left twice", {{VK_LEFT, true}, {VK_LEFT, true}}, {9, 11}, "hello world"},
        {"shift+home", {{VK_HOME, true}}, {0, 11}, "hello world"},
        {"home, shift+right", {{VK_HOME, false}, {VK_RIGHT, true}}, {0, 1}, "hello world"},
        {"left, backspace", {{VK_LEFT, false}, {VK_BACK, false}}, {9, 9}, "hello word"},
        {"home, delete", {{VK_HOME, false}, {VK_DELETE, false}}, {0, 0}, "ello world"},
        {"select two, delete", {{VK_LEFT, true}, {VK_LEFT, true}, {VK_DELETE, false}}, {9, 9}, "hello wor"},
        {"selection collapses left", {{VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, false}}, {9, 9}, "hello world"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host and field for each row keep text, selection and undo state from leaking into
        // the next.
        Host host;
        HWND e = AddEdit(host, ES_AUTOHSCROLL);
        SetFocus(e);
        Type("hello world");
        for (auto [vk, shift] : c.keys) Key(vk, shift);
        EXPECT_EQ(Sel(e), c.sel);
        EXPECT_EQ(WindowText(e), c.text);
    }
}

// The words of "one two three" start at 0, 4 and 8. Ctrl+Left from the end at 13 lands on 8; with
// Shift added it goes on to 4 while 8 stays as the fixed end.
TEST(EditControl, ControlArrowsJumpWordsAndControlAllSelectsAll) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL, kEditId, 10, 10, 250);
    SetFocus(e);
    Type("one two three");
    Key(VK_LEFT, false, true);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{8, 8}));
    Key(VK_LEFT, true, true);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{4, 8}));
    Key('A', false, true);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 13}));
}

TEST(EditControl, MouseSelectsByDraggingAndWordsByDoubleClick) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL, kEditId, 10, 10, 250);
    SetWindowText(e, "alpha beta gamma");
    DWORD betaStart = 6, betaEnd = 10;
    // Character positions from the control itself.
    auto x = [&](DWORD i) {
        // The low word is a signed 16-bit x; without the cast to short, a character scrolled off
        // to the left would appear far to the right.
        return static_cast<int>(static_cast<short>(LOWORD(SendMessage(e, EM_POSFROMCHAR, i, 0))));
    };
    // One pixel past a character's left edge is nearer to that edge than to the next, so the press
    // and the release settle on the boundaries 6 and 10.
    MouseTo(e, x(betaStart) + 1, 8);
    MouseButton(e, x(betaStart) + 1, 8, true);
    MouseTo(e, x(betaEnd) + 1, 8);
    MouseButton(e, x(betaEnd) + 1, 8, false);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{betaStart, betaEnd}));
    EXPECT_EQ(GetFocus(), e);
    // This click on the host separates the drag from the two clicks below, which alone should make
    // the double click.
    Click(host.hwnd(), 300, 200);
    Click(e, x(12), 8);
    Click(e, x(12), 8);
    // Index 12 is the 'a' inside "gamma", so the selection has to grow in both directions to reach
    // 11 and 16.
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{11, 16}));  // "gamma"
}

// With a limit of 4, 'a' to 'd' each make a change, while 'e' and 'f' are refused with one
// EN_MAXTEXT apiece.
TEST(EditControl, LimitRefusesMoreAndSaysSo) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL);
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 4);
    SetFocus(e);
    host.Clear();
    Type("abcdef");
    EXPECT_EQ(WindowText(e), "abcd");
    EXPECT_EQ(host.CountCode(kEditId, EN_CHANGE), 4);
    EXPECT_EQ(host.CountCode(kEditId, EN_MAXTEXT), 2);
    // A replacement is cut to what fits.
    SendMessage(e, EM_SETSEL, 0, 1);
    // Replacing the selected 'a' leaves three characters, so under the limit of 4 there is room
    // for just the "X" of "XYZ".
    SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(WindowText(e), "Xbcd");
}

TEST(EditControl, WithoutAutoScrollTheTextMustFitTheField) {
    Host host;
    // Style 0 leaves out ES_AUTOHSCROLL, and 40 pixels are too few for sixteen w's. How many fit
    // depends on the font, hence the loose bounds below.
    HWND e = AddEdit(host, 0, kEditId, 10, 10, 40);
    SetFocus(e);
    host.Clear();
    Type("wwwwwwwwwwwwwwww");
    std::string t = WindowText(e);
    EXPECT_LT(t.size(), 16u);
    EXPECT_GT(t.size(), 0u);
    EXPECT_GE(host.CountCode(kEditId, EN_MAXTEXT), 1);
}

TEST(EditControl, MarginsMoveTheText) {
    Host host;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // A pure white background from the parent matches the FFFFFF handed to InkColumns, so that
    // what differs from it is the text.
    host.On(WM_CTLCOLOREDIT, [&](HWND, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(white); });
    HWND e = AddEdit(host, ES_AUTOHSCROLL, kEditId, 10, 10, 150, 20, "Mm");
    // EM_SETMARGINS takes the left margin in the low word and the right one in the high word; the
    // flags say which of the two to apply.
    SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(20, 7));
    EXPECT_EQ(SendMessage(e, EM_GETMARGINS, 0, 0), MAKELONG(20, 7));
    Pump();
    int first = Shot(e).InkColumns(60, 18, 0xFFFFFF).first;
    // The first inked column may lie a pixel or two beyond the margin, because a glyph can have
    // blank space at its left.
    EXPECT_GE(first, 20);
    EXPECT_LE(first, 22);
    RECT fr;
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    RECT cr;
    GetClientRect(e, &cr);
    EXPECT_EQ(fr.left, 20);
    EXPECT_EQ(fr.right, cr.right - 7);
}

TEST(EditControl, AlignmentPlacesTheText) {
    Host host;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    host.On(WM_CTLCOLOREDIT, [&](HWND, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(white); });
    // These fields are added without WS_BORDER, so the client area keeps the full 200 pixels and
    // its centre is at 100.
    HWND l = host.Add("Edit", "Text", ES_LEFT, 10, 10, 200, 20, 1);
    HWND c = host.Add("Edit", "Text", ES_CENTER, 10, 40, 200, 20, 2);
    HWND r = host.Add("Edit", "Text", ES_RIGHT, 10, 70, 200, 20, 3);
    Pump();
    auto ink = [](HWND h) { return Shot(h).InkColumns(200, 20, 0xFFFFFF); };
    auto [l0, l1] = ink(l);
    auto [c0, c1] = ink(c);
    auto [r0, r1] = ink(r);
    EXPECT_LE(l0, 2);
    EXPECT_NEAR((c0 + c1) / 2, 100, 2);
    EXPECT_GE(r1, 196);
    // Equal ink widths at both sides show that neither edge cuts off part of the word.
    EXPECT_EQ(l1 - l0, r1 - r0);
}

TEST(EditControl, GreyBrushFromTheParentPaintsTheBackground) {
    Host host;
    HBRUSH grey = CreateSolidBrush(RGB(0x9E, 0x9E, 0x9E));
    int asked = 0;
    HWND from = nullptr;
    host.On(WM_CTLCOLOREDIT, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        ++asked;
        // WM_CTLCOLOREDIT carries the control's window in lParam, which lets a parent with several
        // fields choose a brush for each.
        from = reinterpret_cast<HWND>(lp);
        return reinterpret_cast<LRESULT>(grey);
    });
    HWND e = AddEdit(host, ES_AUTOHSCROLL, kEditId, 10, 10, 150, 24, "x");
    Pump();
    EXPECT_GE(asked, 1);
    EXPECT_EQ(from, e);
    // Both points lie clear of the short text at the upper left: one far to the right, one near
    // the bottom. All three channels of the grey are equal, so the channel order of the pixel
    // value doesn't matter.
    EXPECT_EQ(ClientPixel(e, 140, 3), 0x9E9E9Eu);
    EXPECT_EQ(ClientPixel(e, 2, 19), 0x9E9E9Eu);
    DeleteObject(grey);
}

TEST(EditControl, ReadOnlyRefusesTypingAndAsksForStaticColours) {
    Host host;
    int editAsks = 0, staticAsks = 0;
    // The comma expression counts the request and then returns 0, so no brush is supplied.
    host.On(WM_CTLCOLOREDIT, [&](HWND, WPARAM, LPARAM) -> LRESULT { return ++editAsks, 0; });
    host.On(WM_CTLCOLORSTATIC, [&](HWND, WPARAM, LPARAM) -> LRESULT { return ++staticAsks, 0; });
    HWND e = AddEdit(host, ES_AUTOHSCROLL, kEditId, 10, 10, 150, 20, "fixed");
    EXPECT_EQ(SendMessage(e, EM_SETREADONLY, TRUE, 0), TRUE);
    EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & ES_READONLY);
    SetFocus(e);
    host.Clear();
    // Requests made before this point, when the field was still editable, must not count; the
    // repaint forced below has to ask with the static message alone.
    editAsks = staticAsks = 0;
    Type("abc");
    Key(VK_BACK);
    EXPECT_EQ(WindowText(e), "fixed");
    EXPECT_EQ(host.CountCode(kEditId, EN_CHANGE), 0);
    InvalidateRect(e, nullptr, TRUE);
    Pump();
    EXPECT_GE(staticAsks, 1);
    EXPECT_EQ(editAsks, 0);
    // The program still writes it.
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("set"));
    EXPECT_EQ(WindowText(e), "set");
    SendMessage(e, EM_SETREADONLY, FALSE, 0);
    // The replacement left the caret behind "set", so the typed letter is appended.
    Type("s");
    EXPECT_EQ(WindowText(e), "sets");
}

TEST(EditControl, CopyInOneFieldAndPasteInAnotherCopiesTheSelection) {
    Host host;
    HWND a = AddEdit(host, ES_AUTOHSCROLL, 1, 10, 10, 200, 20, "copy this part");
    HWND b = AddEdit(host, ES_AUTOHSCROLL, 2, 10, 40, 200, 20, "into: ");
    SetFocus(a);
    SendMessage(a, EM_SETSEL, 5, 9);  // "this"
    Key('C', false, true);
    SetFocus(b);
    SendMessage(b, EM_SETSEL, 6, 6);
    host.Clear();
    Key('V', false, true);
    EXPECT_EQ(WindowText(b), "into: this");
    // Four characters pasted together count as a single change, unlike four typed ones.
    EXPECT_EQ(host.CountCode(2, EN_CHANGE), 1);
    // Cut, then paste twice: the clipboard keeps its text.
    SetFocus(a);
    // The first five characters are "copy " with its space; cutting them leaves nine, so 9 below
    // is the end of the text.
    SendMessage(a, EM_SETSEL, 0, 5);
    Key('X', false, true);
    EXPECT_EQ(WindowText(a), "this part");
    SendMessage(a, EM_SETSEL, 9, 9);
    Key('V', false, true);
    Key(VK_INSERT, true);  // Shift+Insert pastes too
    EXPECT_EQ(WindowText(a), "this partcopy copy ");
    // Undo takes back the last change only.
    Key('Z', false, true);
    // Each paste is its own undo step: the one by Shift+Insert goes and the one by Ctrl+V stays.
    EXPECT_EQ(WindowText(a), "this partcopy ");
}

TEST(EditControl, ClipboardMessagesWorkWithoutKeys) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL, kEditId, 10, 10, 200, 20, "abcdef");
    SendMessage(e, EM_SETSEL, 1, 3);
    SendMessage(e, WM_COPY, 0, 0);
    // WM_CLEAR deletes the selected "bc" without touching the clipboard, so the later paste can
    // still bring it back.
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(WindowText(e), "adef");
    SendMessage(e, EM_SETSEL, 4, 4);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(e), "adefbc");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, WM_UNDO, 0, 0);
    EXPECT_EQ(WindowText(e), "adef");
    // A password field gives nothing away.
    HWND p = AddEdit(host, ES_AUTOHSCROLL | ES_PASSWORD, 2, 10, 40, 200, 20, "secret");
    EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), '*');
    SendMessage(p, EM_SETSEL, 0, -1);
    SendMessage(p, WM_COPY, 0, 0);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_PASTE, 0, 0);
    // The paste replaces the whole text with "bc", the earlier copy, which shows that WM_COPY on
    // the password field left the clipboard as it was.
    EXPECT_EQ(WindowText(e), "bc");
}

TEST(EditControl, MultiLineKeepsLinesAndWraps) {
    Host host;
    HWND e = host.Add("Edit", "", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_BORDER, 10, 10, 120, 100, kEditId);
    SetFocus(e);
    Type("first");
    Key(VK_RETURN);
    Type("second line");
    EXPECT_EQ(WindowText(e), "first\r\nsecond line");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    // "first" and its "\r\n" take seven characters, so the second line starts at index 7.
    // EM_LINELENGTH takes such a character index, not a line number.
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 7, 0), 11);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 3, 0), 0);
    // EM_GETLINE reads the room available from the buffer's first word and adds no terminator.
    // Giving it 31 of the 32 zeroed bytes keeps a final zero for the string comparison.
    char buf[32] = {};
    *reinterpret_cast<WORD*>(buf) = sizeof buf - 1;
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 11);
    EXPECT_STREQ(buf, "second line");
    // Up goes to the first line; the "\r\n" pair is one step.
    Key(VK_UP);
    // An index of -1 asks for the line that holds the caret.
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    Key(VK_END);
    Key(VK_RIGHT);
    // End stops at 5, before the "\r\n", and one Right passes both characters to 7. Backspace then
    // removes the pair together and joins the lines.
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{7, 7}));
    Key(VK_BACK);
    EXPECT_EQ(WindowText(e), "firstsecond line");
    // Long text wraps at words within the width.
    SetWindowText(e, "one two three four five six seven eight nine ten");
    RECT fr;
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(lines, 2);
    for (LRESULT l = 0; l < lines; ++l) {
        LRESULT start = SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(l), 0);
        LRESULT len = SendMessage(e, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        LRESULT end = SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(start + len), 0);
        // The position just behind a line's last character must not lie beyond the formatting
        // rectangle.
        EXPECT_LE(static_cast<short>(LOWORD(end)), fr.right) << "line " << l;
        // The first word again gives the room, here one character, which overwrites part of that
        // count when it is copied in.
        char first[4] = {};
        *reinterpret_cast<WORD*>(first) = 1;
        SendMessage(e, EM_GETLINE, static_cast<WPARAM>(l), reinterpret_cast<LPARAM>(first));
        EXPECT_NE(first[0], ' ') << "line " << l;  // broken between words
    }
    // DLGC_WANTALLKEYS is compared under its own mask because the reply may carry other flags as
    // well.
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

TEST(EditControl, SubclassedFieldStillEdits) {
    Host host;
    HWND e = AddEdit(host, ES_AUTOHSCROLL);
    // The procedure must be a lambda without captures to convert to a plain function pointer, so
    // the previous procedure is kept in a static, which needs no capture.
    static WNDPROC base = nullptr;
    base = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Upper-cases what is typed, as a subclass might.
            if (m == WM_CHAR && w >= 'a' && w <= 'z') w -= 32;
            // Each message goes on to the field's own procedure, with just the character altered:
            // 'o' is 111 and becomes 79, 'O'.
            return CallWindowProc(base, h, m, w, l);
        })));
    SetFocus(e);
    Type("ok");
    EXPECT_EQ(WindowText(e), "OK");
}

}  // namespace
