// The resource compiler: the binary layouts it writes for menus, dialogs and
// data (the contract with the menu and dialog code), and the errors it stops
// with, each naming its line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "test_ids.h"
#include "win/windows.h"

namespace {

// Checks the resource compiler from both ends: the bytes it built into this program, and its
// behaviour when run as a separate process. For the layouts, Data copies a resource out, Reader
// walks the copy from front to back, and MenuItems flattens a menu tree into text. Reads must
// follow the exact field order, since each one moves the shared position; ending at the size of
// the data proves that nothing was left over or misread. For the errors, the ZrcErrors fixture
// writes scripts into its own folder, runs the compiler there and returns its status and messages.
std::vector<std::uint8_t> Data(LPCSTR name, LPCSTR type) {
    HRSRC r = FindResource(nullptr, name, type);
    if (!r) return {};
    const auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, r)));
    return std::vector<std::uint8_t>(p, p + SizeofResource(nullptr, r));
}

// Reads the layouts of win/winres.h field by field.
struct Reader {
    // Held by reference, so the vector must outlive the reader. Access goes through at(), which
    // throws on data that ends too early, failing the test instead of reading past the end.
    const std::vector<std::uint8_t>& b;
    std::size_t at = 0;
    std::uint16_t U16() {
        // Words are stored low byte first: the bytes 0A 00 give 10.
        std::uint16_t v = static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
        at += 2;
        return v;
    }
    std::uint32_t U32() {
        // The low word is read in its own statement because C++ does not fix the order in which
        // the two operands of | are evaluated; two U16 calls in one expression could swap the
        // halves.
        std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::string Text() {
        std::string s;
        while (b.at(at)) s += static_cast<char>(b.at(at++));
        // Steps over the terminator so that the next read starts at the following field.
        ++at;
        return s;
    }
    // A mark byte announces a 16-bit ordinal, returned as # and decimal digits, such as #128.
    // Anything else is zero-terminated text, and an absent name reads as an empty string.
    std::string NameOrOrdinal() {
        if (b.at(at) == zrcfmt::kOrdinalMark) {
            ++at;
            return "#" + std::to_string(U16());
        }
        return Text();
    }
};

// A menu as one line per item: depth, flags in hex, id, text.
void MenuItems(Reader& r, int depth, std::string& out) {
    for (;;) {
        std::uint16_t flags = r.U16();
        // Popups carry no id in the layout, so reading one here would eat the first two bytes of
        // their text. The printed 0 is a placeholder.
        std::uint16_t id = (flags & zrcfmt::kMenuPopup) ? 0 : r.U16();
        char line[160];
        std::snprintf(line, sizeof line, "%d %04x %u %s\n", depth, flags, id, r.Text().c_str());
        out += line;
        // The children follow their popup directly and must be read before the end flag is tested,
        // because a popup can itself be the last item of its level. The flag closes only the level
        // it stands on: after &Place ends depth 2, depth 1 goes on with E&xit.
        if (flags & zrcfmt::kMenuPopup) MenuItems(r, depth + 1, out);
        if (flags & zrcfmt::kMenuEnd) return;
    }
}

TEST(ResourceZrc, MenusFollowTheSharedLayout) {
    std::vector<std::uint8_t> b = Data(MAKEINTRESOURCE(IDM_TEST), RT_MENU);
    ASSERT_FALSE(b.empty());
    Reader r{b};
    // Two zero words form the header that precedes the first item.
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U16(), 0);
    std::string items;
    MenuItems(r, 0, items);
    EXPECT_EQ(r.at, b.size());
    // The flags are the MF_ bits: 0010 popup, 0080 last item of its level, 0800 separator, 0008
    // checked, 0001 grayed, 4000 help. So 0088 is a checked last item and 0081 a grayed last item.
    EXPECT_EQ(items,
              "0 0010 0 &File\n"
              "1 0000 100 &Open...\tCtrl+O\n"
              "1 0800 0 \n"
              "1 0010 0 Import &as\n"
              "2 0088 32803 &Place\n"
              "1 0081 57665 E&xit\n"
              "0 4080 57664 &Help\n");
}

TEST(ResourceZrc, DialogsFollowTheSharedLayout) {
    std::vector<std::uint8_t> b = Data(MAKEINTRESOURCE(IDD_TEST), RT_DIALOG);
    ASSERT_FALSE(b.empty());
    Reader r{b};
    EXPECT_EQ(r.U32(), 0x80u | WS_POPUP | WS_SYSMENU | WS_CAPTION | 0x40u);  // DS_MODALFRAME, DS_SETFONT
    EXPECT_EQ(r.U32(), 0u);
    // Stops on a wrong item count, since the loop below reads exactly as many items as the want
    // table holds.
    ASSERT_EQ(r.U16(), 5);
    const std::uint16_t frame[4] = {10, 20, 186, 57};
    for (std::uint16_t v : frame) EXPECT_EQ(r.U16(), v);
    EXPECT_EQ(r.NameOrOrdinal(), "");    // menu
    EXPECT_EQ(r.NameOrOrdinal(), "");    // class
    EXPECT_EQ(r.Text(), "R\xE9glages");  // caption in Windows-1252
    // The point size and face name are present because the style includes DS_SETFONT.
    EXPECT_EQ(r.U16(), 8);
    EXPECT_EQ(r.Text(), "MS Sans Serif");
    struct Item {
        std::uint32_t style;
        std::int16_t x, y, cx, cy;
        // A control id of -1 is stored as 0xFFFF.
        std::uint16_t id;
        std::string cls, text;
    };
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    // The predefined classes are stored as ordinals: #128 is a button, #129 an edit field and #130
    // a static control. Other classes, such as SysListView32, keep their name as text.
    const Item want[] = {
        {child | WS_TABSTOP | 0x1, 129, 7, 50, 14, IDOK, "#128", "OK"},
        {child | 0x80, 7, 9, 30, 8, 0xFFFF, "#130", "Name:"},  // SS_NOPREFIX, WS_GROUP taken away
        {child | WS_BORDER | WS_TABSTOP | 0x80, 40, 7, 80, 12, IDC_NAME, "#129", ""},
        {child | WS_BORDER | WS_TABSTOP | 0x1, 7, 24, 113, 26, IDC_LIST, "SysListView32", ""},
        {child | 0x3, 150, 30, 0, 0, 0xFFFF, "#130", "#374"},  // SS_ICON naming icon 374
    };
    for (const Item& w : want) {
        EXPECT_EQ(r.U32(), w.style) << w.cls;
        EXPECT_EQ(r.U32(), 0u);
        for (std::int16_t v : {w.x, w.y, w.cx, w.cy}) EXPECT_EQ(static_cast<std::int16_t>(r.U16()), v) << w.cls;
        EXPECT_EQ(r.U16(), w.id);
        EXPECT_EQ(r.NameOrOrdinal(), w.cls);
        EXPECT_EQ(r.NameOrOrdinal(), w.text);
        // The closing word is the size of the creation data, zero here. The next item starts right
        // after it, with no padding to a 4-byte boundary as in a Win32 dialog template.
        EXPECT_EQ(r.U16(), 0);
    }
    EXPECT_EQ(r.at, b.size());
}

TEST(ResourceZrc, ExtendedMenusKeepTheirTypeAndStateInTheSharedLayout) {
    std::vector<std::uint8_t> b = Data(MAKEINTRESOURCE(IDM_TEST_EX), RT_MENU);
    ASSERT_FALSE(b.empty());
    Reader r{b};
    // Skips the two header words, which the plain menu test checks.
    r.at = 4;
    std::string items;
    // In 0083 below, 0x80 marks the last item and 3 is MFS_GRAYED.
    MenuItems(r, 0, items);
    EXPECT_EQ(r.at, b.size());
    // The default state and the popup's id have no place in the layout.
    EXPECT_EQ(items,
              "0 0010 0 &View\n"
              "1 0008 201 &Grid\n"
              "1 0800 0 \n"
              "1 0083 202 &Hidden\n"
              "0 4080 203 &Right\n");
}

TEST(ResourceZrc, ExtendedDialogsTakeClassMenuAndExtendedStyles) {
    std::vector<std::uint8_t> b = Data(MAKEINTRESOURCE(IDD_TEST_EX), RT_DIALOG);
    ASSERT_FALSE(b.empty());
    Reader r{b};
    EXPECT_EQ(r.U32(), 0x40u | WS_CHILD);  // NOT WS_VISIBLE takes nothing away from a STYLE
    EXPECT_EQ(r.U32(), static_cast<std::uint32_t>(WS_EX_TOOLWINDOW));
    ASSERT_EQ(r.U16(), 4);
    // Steps over the position and size, four words of 2 bytes each; the same is done for each
    // control below.
    r.at += 8;
    EXPECT_EQ(r.NameOrOrdinal(), "#11");  // the menu
    EXPECT_EQ(r.NameOrOrdinal(), "ZelkPanel");
    EXPECT_EQ(r.Text(), "");
    EXPECT_EQ(r.U16(), 8);
    EXPECT_EQ(r.Text(), "MS Sans Serif");
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    struct Item {
        std::uint32_t style, exStyle;
        std::uint16_t id;
        std::string cls, text;
    };
    // #133 is a combo box and #132 a scroll bar, and style 0x7 on a button makes a group box.
    const Item want[] = {
        {child | WS_TABSTOP | 0x3 | 0x1000, WS_EX_STATICEDGE, 300, "#128", "&Snap"},  // BS_AUTOCHECKBOX | BS_PUSHLIKE
        {child | WS_TABSTOP | 0x3 | WS_VSCROLL, 0, 301, "#133", ""},  // CBS_DROPDOWNLIST replaces nothing: 1 | 3
        {child, 0, 302, "#132", ""},
        {child | 0x7, 0, 0xFFFF, "#128", "Group"},
    };
    // Labelled by text rather than class, and unlike the plain dialog it expects a real extended
    // style for the first control.
    for (const Item& w : want) {
        EXPECT_EQ(r.U32(), w.style) << w.text;
        EXPECT_EQ(r.U32(), w.exStyle) << w.text;
        r.at += 8;
        EXPECT_EQ(r.U16(), w.id);
        EXPECT_EQ(r.NameOrOrdinal(), w.cls);
        EXPECT_EQ(r.NameOrOrdinal(), w.text);
        EXPECT_EQ(r.U16(), 0);
    }
    EXPECT_EQ(r.at, b.size());
}

TEST(ResourceZrc, DataHoldsWordsLongsAndText) {
    // The word 1 takes two bytes and the long 2 takes four, low byte first. The text adds its two
    // letters without a terminator, giving 8 bytes with no padding.
    EXPECT_EQ(Data(MAKEINTRESOURCE(IDR_DATA), RT_RCDATA), (std::vector<std::uint8_t>{1, 0, 2, 0, 0, 0, 'a', 'b'}));
}

// Runs zrc on scripts written into a fresh folder; answers its status and
// what it printed.
struct Outcome {
    // The raw result of std::system, so only zero against nonzero has a meaning here.
    int status = 0;
    std::string message;
};

class ZrcErrors : public testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folders.
    std::string dir_ = testing::TempDir() + "zrc_errors_" + std::to_string(::getpid()) + "/";
    void SetUp() override { ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0); }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    // Binary mode keeps line ends and invalid bytes exactly as given. The temporary stream closes
    // at the end of the statement, so the file is complete before the compiler opens it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }
    // Each call overwrites script.rc and err.txt, so the message belongs to the latest run alone.
    // out.cpp is not removed between calls.
    Outcome Compile(const std::string& script) {
        Write("script.rc", script);
        std::string cmd =
            std::string(ZRC_PATH) + " -o " + dir_ + "out.cpp " + dir_ + "script.rc 2> " + dir_ + "err.txt";
        Outcome r;
        r.status = std::system(cmd.c_str());
        std::ifstream err(dir_ + "err.txt");
        r.message.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
        return r;
    }
};

TEST_F(ZrcErrors, EachFaultStopsWithItsFileAndLine) {
    Write("fake.bmp", "not a picture at all, just text that is long enough to read a header from");
    Write("inner.rc", "// included\n1 MENU BEGIN MENUITEM \"x\" 5 END\n");
    // The explicit length 22 is needed because the header holds zero bytes that would end a C
    // string. It covers 6 bytes of icon header and one 16-byte entry, which places 16 bytes of
    // image at offset 0x16, right where the PNG signature begins.
    std::string png =
        std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\x16\0\0\0", 22) + "\x89PNG\r\n\x1a\n........";
    Write("png.ico", png);
    struct Case {
        const char* what;
        std::string script;
        std::string where;  // "<file>:<line>"
        const char* says;
    };
    // Lines count from 1, and the expected one is where the faulty construct stands: an open
    // #ifdef is reported at its own line, a duplicate at its second definition. The bytes E6 97 A5
    // carry the bits 0110, 010111 and 100101, which join to U+65E5, while C3 followed by a
    // parenthesis lacks its continuation byte.
    const Case cases[] = {
        {"missing comma", "1 MENU\nBEGIN\n  MENUITEM \"x\" 5\nEND\n", "script.rc:3", "',' expected"},
        {"missing argument", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0\nEND\n", "script.rc:3",
         "',' expected"},
        {"missing file", "\n1 BITMAP \"missing.bmp\"\n", "script.rc:2", "cannot open file 'missing.bmp'"},
        {"not a bitmap", "1 BITMAP \"fake.bmp\"\n", "script.rc:1", "is not a bitmap file"},
        {"PNG icon", "1 ICON \"png.ico\"\n", "script.rc:1", "PNG images"},
        {"outside Windows-1252", "STRINGTABLE\nBEGIN\n  1 \"ok\"\n  2 \"\xE6\x97\xA5\"\nEND\n", "script.rc:4",
         "U+65E5 is outside Windows-1252"},
        {"invalid UTF-8", "STRINGTABLE\nBEGIN\n  1 \"\xC3(\"\nEND\n", "script.rc:3", "invalid UTF-8"},
        {"unknown directive", "#frobnicate\n", "script.rc:1", "unknown directive"},
        {"undefined name", "1 ACCELERATORS\nBEGIN\n  \"A\", ID_NOWHERE\nEND\n", "script.rc:3",
         "'ID_NOWHERE' is not defined"},
        {"#if left open", "\n#ifdef X\n", "script.rc:2", "#if without #endif"},
        {"#endif alone", "#endif\n", "script.rc:1", "#endif without #if"},
        {"twice the same resource", "1 RCDATA BEGIN 1 END\n\n1 RCDATA BEGIN 2 END\n", "script.rc:3", "defined twice"},
        {"twice the same string", "STRINGTABLE\nBEGIN\n 5 \"a\"\n 5 \"b\"\nEND\n", "script.rc:4",
         "string 5 is defined twice"},
        {"SHIFT on an ASCII key", "1 ACCELERATORS\nBEGIN\n  \"a\", 5, SHIFT\nEND\n", "script.rc:3", "need VIRTKEY"},
        {"empty popup", "1 MENU\nBEGIN\n  POPUP \"x\"\n  BEGIN\n  END\nEND\n", "script.rc:3", "popup needs"},
        {"string left open", "STRINGTABLE\nBEGIN\n 1 \"abc\nEND\n", "script.rc:3", "string not closed"},
        {"id out of range", "70000 RCDATA BEGIN 1 END\n", "script.rc:1", "out of range"},
        {"unknown control", "1 DIALOG 0,0,9,9\nBEGIN\n  SLIDER 1, 2, 3, 4, 5\nEND\n", "script.rc:3",
         "control statement"},
        {"fault inside an included script", "#include \"inner.rc\"\n", "inner.rc:2", "',' expected"},
        {"missing include", "\n\n#include \"nothere.h\"\n", "script.rc:3", "cannot open include file"},
        {"character outside a string", "1 RCDATA BEGIN 1 @ END\n", "script.rc:1", "unexpected character '@'"},
        {"end of the script", "1 MENU\nBEGIN\n  MENUITEM \"x\", 5\n", "script.rc:3", "end of the script"},
    };
    for (const Case& c : cases) {
        Outcome r = Compile(c.script);
        EXPECT_NE(r.status, 0) << c.what;
        // Searched for rather than compared whole, so a folder in front of the file name does no
        // harm.
        EXPECT_NE(r.message.find(c.where + ": error: "), std::string::npos) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.what << ": " << r.message;
        // The folder is new for this test and each script here must fail, so an out.cpp could only
        // have been left by a failed run.
        EXPECT_FALSE(std::ifstream(dir_ + "out.cpp").good()) << c.what << ": no output is left";
    }
}

TEST_F(ZrcErrors, HeadersGiveIdsAndOnlyTheirDirectivesAreRead) {
    // IDB_X is 700, which passes the test against 600 and makes BIG 1. ID_BASE is 102, or 0x66, so
    // ID_BASE | 0x10 in the first script comes to 0x76.
    Write("ids.h",
          "#pragma once\n#define IDB_X 700\n#define ID_BASE (100 + 2)\n"
          "constexpr int kSkipped = 'a';  // C++ text is not read\n"
          "#if defined(IDB_X) && IDB_X > 600\n#define BIG 1\n#else\n#define BIG 0\n#endif\n"
          "#define MACRO(a) ((a) * 2)\n");
    Outcome ok = Compile("#include \"ids.h\"\nID_BASE RCDATA BEGIN IDB_X, BIG, ID_BASE | 0x10 END\n");
    EXPECT_EQ(ok.status, 0) << ok.message;
    Outcome bad = Compile("#include \"ids.h\"\n1 RCDATA BEGIN MACRO(2) END\n");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.message.find("script.rc:2: error: 'MACRO' is a macro zrc cannot expand"), std::string::npos)
        << bad.message;
}

}  // namespace
