// Keyboard accelerators: tables, and key messages turned into commands.
#include "menu_helpers.h"
#include "sys/module.h"

using namespace mtest;

namespace {

// The application's keyboard table.
const ACCEL kTable[] = {
    {FVIRTKEY | FCONTROL, 'L', 32847},
    {FVIRTKEY | FCONTROL, 'P', 32835},
    {FVIRTKEY | FCONTROL, 'S', 32846},
    {FVIRTKEY | FCONTROL, 'T', 32855},
    {FVIRTKEY | FCONTROL, VK_BACK, 32830},
    {FVIRTKEY | FALT, VK_BACK, 32833},
    {FVIRTKEY | FCONTROL | FALT, VK_BACK, 32834},
    {FVIRTKEY, VK_F1, 32838},
    {FVIRTKEY | FCONTROL | FALT, VK_F12, 32815},
    {FVIRTKEY | FALT, VK_RETURN, 32828},
    {FVIRTKEY | FCONTROL, VK_SPACE, 32829},
    {FVIRTKEY | FALT, VK_SPACE, 32831},
    {FVIRTKEY | FCONTROL | FALT, VK_SPACE, 32832},
    {FVIRTKEY | FCONTROL, VK_TAB, 32813},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_TAB, 32814},
};

// Keys puts key input in the queue, and Pump then runs it through a table and reports the commands
// that reached the owner. Nothing is translated until Pump is called, so several chords can be
// queued first.
class Accelerators : public OwnerFixture {
protected:
    // Pumps like an application's loop: accelerators first.
    std::vector<UINT> Pump(HACCEL table) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A match sends WM_COMMAND to the owner before the call returns. The key message must
            // then go no further, or the window would also get it as a key or a character.
            if (TranslateAccelerator(owner_, table, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        // Reads the whole log, not just this run's part, so a test clears the log before a run
        // whose commands it compares alone.
        std::vector<UINT> out;
        for (const wtest::Rec& r : wtest::RecordsOf(WM_COMMAND))
            if (r.hwnd == owner_) out.push_back(static_cast<UINT>(r.wParam));
        return out;
    }
    void Keys(std::vector<int> held, int vk) {
        for (int k : held) WinInjectKey(k, true);
        Press(vk);
        // Released in reverse order, so the held keys enclose the pressed one like a real chord.
        for (auto it = held.rbegin(); it != held.rend(); ++it) WinInjectKey(*it, false);
    }
};

TEST_F(Accelerators, TheApplicationTableTranslatesWithHighWordOne) {
    // Table 131 from the program's resources is the table above.
    HACCEL table = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(131));
    ASSERT_NE(table, nullptr);
    // One slot more than the table needs, so an unexpected extra entry would make the count 16
    // instead of 15.
    ACCEL loaded[16] = {};
    ASSERT_EQ(CopyAcceleratorTable(table, loaded, 16), 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].fVirt, kTable[i].fVirt);
        EXPECT_EQ(loaded[i].key, kTable[i].key);
        EXPECT_EQ(loaded[i].cmd, kTable[i].cmd);
    }
    struct Case {
        const char* name;
        std::vector<int> held;
        int vk;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"Ctrl+L", {VK_CONTROL}, 'L', {MAKEWPARAM(32847, 1)}},
        {"Alt+Enter", {VK_MENU}, VK_RETURN, {MAKEWPARAM(32828, 1)}},
        {"Ctrl+Alt+F12", {VK_CONTROL, VK_MENU}, VK_F12, {MAKEWPARAM(32815, 1)}},
        {"Ctrl+Shift+Tab", {VK_CONTROL, VK_SHIFT}, VK_TAB, {MAKEWPARAM(32814, 1)}},
        {"Ctrl+Tab", {VK_CONTROL}, VK_TAB, {MAKEWPARAM(32813, 1)}},
        {"F1", {}, VK_F1, {MAKEWPARAM(32838, 1)}},
        {"Alt+Backspace", {VK_MENU}, VK_BACK, {MAKEWPARAM(32833, 1)}},
        {"Ctrl+Alt+Space", {VK_CONTROL, VK_MENU}, VK_SPACE, {MAKEWPARAM(32832, 1)}},
        {"plain Tab", {}, VK_TAB, {}},
        {"Shift+Tab", {VK_SHIFT}, VK_TAB, {}},
        {"L alone", {}, 'L', {}},
        {"Ctrl+Shift+L has a Shift too many", {VK_CONTROL, VK_SHIFT}, 'L', {}},
        {"Alt+F12 lacks the Ctrl", {VK_MENU}, VK_F12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wtest::ClearLog();
        Keys(c.held, c.vk);
        EXPECT_EQ(Pump(table), c.commands);
    }
    // The untranslated Tab reached the window as a key and a character.
    wtest::ClearLog();
    Keys({}, VK_TAB);
    Pump(table);
    // No entry matches a plain Tab, so Pump dispatches the key and TranslateMessage adds the
    // character.
    EXPECT_EQ(wtest::Count(owner_, WM_KEYDOWN), 1);
    EXPECT_EQ(wtest::Count(owner_, WM_CHAR), 1);
    EXPECT_FALSE(DestroyAcceleratorTable(table)) << "a loaded table belongs to its module";
    // A table made here belongs to the caller, so it can be destroyed once; the second try finds a
    // dead handle and fails.
    HACCEL made = CreateAcceleratorTable(kTable, 15);
    EXPECT_TRUE(DestroyAcceleratorTable(made));
    EXPECT_FALSE(DestroyAcceleratorTable(made));
}

TEST_F(Accelerators, CharacterEntriesAndCopies) {
    // Without FVIRTKEY an entry matches character messages, not keys. The key message passes the
    // table first, TranslateMessage then posts the character, and a later turn of Pump's loop
    // matches that.
    const ACCEL keys[] = {{0, 'a', 7}, {FALT, 'b', 8}};
    HACCEL table = CreateAcceleratorTable(keys, 2);
    Keys({}, 'A');          // 'a' as a character
    Keys({VK_MENU}, 'B');   // Alt+b as a system character
    Keys({VK_SHIFT}, 'A');  // 'A' is not 'a'
    EXPECT_EQ(Pump(table), (std::vector<UINT>{MAKEWPARAM(7, 1), MAKEWPARAM(8, 1)}));

    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    // Zeroed first, so the second entry still being 0 shows that nothing was written past the one
    // asked for.
    ACCEL out[3] = {};
    EXPECT_EQ(CopyAcceleratorTable(table, out, 1), 1);
    EXPECT_EQ(out[0].key, 'a');
    EXPECT_EQ(out[0].cmd, 7);
    EXPECT_EQ(out[1].cmd, 0) << "only as many as asked";
    EXPECT_EQ(CreateAcceleratorTable(nullptr, 3), nullptr);
    EXPECT_EQ(CreateAcceleratorTable(keys, 0), nullptr);
    // Built by hand and never queued: a null table or a null message has to give 0.
    MSG m{owner_, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_EQ(TranslateAccelerator(owner_, nullptr, &m), 0);
    EXPECT_EQ(TranslateAccelerator(owner_, table, nullptr), 0);
    DestroyAcceleratorTable(table);
}

TEST_F(Accelerators, DisabledMenuCommandsAreSwallowedAndAltUpOpensNoMenu) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING | MF_GRAYED, 32847, "&Load\tCtrl+L");
    AppendMenu(file, MF_STRING, 32828, "&Full screen\tAlt+Enter");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(owner_, bar);
    HACCEL table = CreateAcceleratorTable(kTable, 15);
    ScriptRun run;  // a menu loop would end at once and be seen here
    Install(run);
    wtest::ClearLog();
    // Ctrl+L matches the greyed Load, so the key is used up without a command. Alt+Enter matches
    // an enabled item and gives the one command expected.
    Keys({VK_CONTROL}, 'L');
    Keys({VK_MENU}, VK_RETURN);
    EXPECT_EQ(Pump(table), std::vector<UINT>{MAKEWPARAM(32828, 1)});
    EXPECT_TRUE(run.states.empty()) << "Alt released after Alt+Enter opened the menu bar";
    // Two matches, two messages: the greyed command gets its WM_INITMENU as well, although no
    // WM_COMMAND follows.
    EXPECT_EQ(wtest::Count(owner_, WM_INITMENU), 2) << "the owner may update the menu before each command";
    DestroyAcceleratorTable(table);
}

}  // namespace
