// The suite's resource scripts as their programs get them: the
// application's own table, the resource module Gliferu loaded by name, the
// players' version blocks read from their files, and the art's manifest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gliferu_ids.h"
#include "sys/errors.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "win/windows.h"
#include "zelk_ids.h"

namespace {

// Handle of the running test program, whose own resource table stands for the application's.
// Passing a null instance, as several tests below do, reaches the same table.
HMODULE Program() { return GetModuleHandle(nullptr); }

// Reads one string from a module's string table. LoadString returns the length without the
// terminator, so a missing id gives an empty string and fails a comparison with real text. The
// buffer holds texts of up to 255 characters; longer ones would come back cut off.
std::string String(HINSTANCE inst, UINT id) {
    char buf[256];
    int n = LoadString(inst, id, buf, sizeof buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

// Returns the pixel size of a bitmap resource. A bitmap that does not load leaves bm zeroed and
// yields 0 by 0, so the caller's size check reports the missing id without a separate null test.
SIZE BitmapSize(HINSTANCE inst, UINT id) {
    HBITMAP b = LoadBitmap(inst, MAKEINTRESOURCE(id));
    BITMAP bm{};
    if (b) GetObject(b, sizeof bm, &bm);
    DeleteObject(b);
    return {bm.bmWidth, bm.bmHeight};
}

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector rather than
// an error, so callers check the size before indexing into it.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the application's own resources

TEST(ZelkResources, TheButtonBitmapsAre63By23) {
    for (UINT id : {IDB_OK_UP, IDB_OK_DOWN, IDB_CANCEL_UP, IDB_CANCEL_DOWN}) {
        SIZE s = BitmapSize(Program(), id);
        EXPECT_EQ(s.cx, 63) << id;
        EXPECT_EQ(s.cy, 23) << id;
    }
}

TEST(ZelkResources, TheStatusBarStringsReadAsWritten) {
    const std::pair<UINT, const char*> strings[] = {
        {IDS_ERROR_LOG, "Error Log"},
        {IDS_REWIND, "Restore Initial Conditions"},
        {IDS_STEP, "Step One Frame"},
        {IDS_PLAY_PAUSE, "Play / Pause"},
        {IDS_NOTHING_SELECTED, "Nothing Selected"},
        {IDS_NO_ACTION, "No Action"},
        {IDS_ADD_ATTRIBUTE, "Add Attribute"},
        {IDS_EXPAND_SELECTED, "Expand Selected"},
        {IDS_COLLAPSE_SELECTED, "Colapse Selected"},
        {IDS_VERSION, "1.0.1.231"},
    };
    for (auto [id, text] : strings) EXPECT_EQ(String(nullptr, id), text) << id;
    // The buffer starts out non-empty so that the check below proves LoadString wrote a terminator
    // for the missing id, and did not just leave the buffer alone.
    char buf[16] = "x";
    EXPECT_EQ(LoadString(nullptr, 61472, buf, sizeof buf), 0);  // between the strings: missing
    EXPECT_STREQ(buf, "");
}

// Compares the hot spot of each loaded cursor with the one stored in the .cur file it was drawn
// in, so a cursor that lost or shifted its hot spot while being built in is noticed.
TEST(ZelkResources, EveryCursorKeepsTheHotSpotOfItsPicture) {
    const std::pair<UINT, const char*> cursors[] = {
        {104, "cur_0104_default.cur"},  {331, "cur_0331_can_take.cur"},    {332, "cur_0332_move.cur"},
        {333, "cur_0333_scale.cur"},    {334, "cur_0334_rotate.cur"},      {352, "cur_0352_zoom.cur"},
        {353, "cur_0353_roll.cur"},     {354, "cur_0354_dolly.cur"},       {355, "cur_0355_orbit1.cur"},
        {356, "cur_0356_fov.cur"},      {357, "cur_0357_pan.cur"},         {365, "cur_0365_orbit2.cur"},
        {366, "cur_0366_top_edge.cur"}, {367, "cur_0367_bottom_edge.cur"}, {673, "cur_0673_pick.cur"},
    };
    for (auto [id, file] : cursors) {
        std::vector<std::uint8_t> f = FileBytes(std::string(ZELK_ART) + "/" + file);
        // A .cur file starts with a 6-byte header and a 16-byte directory entry per picture, so 22
        // bytes is the least that makes the reads at offsets 10 to 13 valid.
        ASSERT_GE(f.size(), 22u) << file;
        // Both values are little-endian words: bytes 0F 00 at offset 10 give a horizontal hot spot
        // of 15.
        DWORD hotX = f[10] | (f[11] << 8), hotY = f[12] | (f[13] << 8);  // the file's directory entry
        HCURSOR c = LoadCursor(Program(), MAKEINTRESOURCE(id));
        ASSERT_NE(c, nullptr) << id;
        ICONINFO ii{};
        // GetIconInfo serves icons and cursors alike, hence the cast; fIcon is false for a cursor,
        // and only then do the hot spot fields carry a position chosen by the artist. It hands out
        // new bitmaps that the caller has to delete, here and after each later call.
        ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(c), &ii)) << id;
        EXPECT_FALSE(ii.fIcon) << id;
        EXPECT_EQ(ii.xHotspot, hotX) << id;
        EXPECT_EQ(ii.yHotspot, hotY) << id;
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
    }
    // The Move cursor's hot spot is its centre.
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(LoadCursor(Program(), MAKEINTRESOURCE(IDC_MOVE))), &ii));
    EXPECT_EQ(ii.xHotspot, 15u);
    EXPECT_EQ(ii.yHotspot, 15u);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

TEST(ZelkResources, TheMainKeyboardTableHoldsItsFifteenKeys) {
    HACCEL keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAINKEYS));
    ASSERT_NE(keys, nullptr);
    ACCEL list[17] = {};
    // With a null list the call just reports how many entries the table has. Checking that first
    // means the second call fills the whole array and no zeroed entry is compared below.
    ASSERT_EQ(CopyAcceleratorTable(keys, nullptr, 0), 17);
    ASSERT_EQ(CopyAcceleratorTable(keys, list, 17), 17);
    // The bits of ACCEL::fVirt: virtual key, Shift, Control and Alt. Ctrl+Shift+Tab is V | C | S,
    // that is 0x01 + 0x08 + 0x04 = 0x0D.
    constexpr BYTE V = 0x01, S = 0x04, C = 0x08, A = 0x10;
    struct Key {
        BYTE fVirt;
        WORD key, cmd;
    };
    const Key want[] = {
        {V | C, 'L', 32847},          {V | C, 'P', 32835},       {V | C, 'S', 32846},         {V | C, 'T', 32855},
        {V | C, VK_BACK, 32830},      {V | A, VK_BACK, 32833},   {V | C | A, VK_BACK, 32834}, {V, VK_F1, 32838},
        {V | C | A, VK_F12, 32815},   {V | A, VK_RETURN, 32828}, {V | C, VK_SPACE, 32829},    {V | A, VK_SPACE, 32831},
        {V | C | A, VK_SPACE, 32832}, {V | C, VK_TAB, 32813},    {V | C | S, VK_TAB, 32814},  {V | C, 'Y', 57644},
        {V | C, 'Z', 57643},
    };
    // Entries are compared by position and by exact flags, so reordering the table or leaving an
    // extra bit set in fVirt fails even if every key still works.
    for (std::size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(list[i].fVirt, want[i].fVirt) << i;
        EXPECT_EQ(list[i].key, want[i].key) << i;
        EXPECT_EQ(list[i].cmd, want[i].cmd) << i;
    }
}

// The items of a menu resource: popup texts by depth, and command ids by text.
struct MenuRead {
    std::vector<std::string> topPopups;
    std::map<std::string, std::uint16_t> commands;
    // Texts of the commands under the fourth top-level popup, including those in popups nested
    // inside it.
    std::vector<std::string> fourthPopup;
};

// Walks one level of a menu template and calls itself for each popup. The read position p is
// shared by reference, so when a nested call returns, p already stands at the item after the
// popup's last child. There is no bounds check: the walk relies on each level ending with an item
// flagged kMenuEnd.
void ReadItems(const std::uint8_t*& p, int depth, int& popupIndex, MenuRead& m) {
    for (;;) {
        std::uint16_t flags = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        p += 2;
        std::uint16_t id = 0;
        // A popup item has no id word; its text follows the flags directly. Reading an id here
        // would swallow the first two characters of the text and put every later item out of step.
        if (!(flags & zrcfmt::kMenuPopup)) {
            id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
            p += 2;
        }
        // The text is a run of single bytes closed by a zero, and the step below passes over that
        // zero too. An empty text therefore takes one byte.
        std::string text = reinterpret_cast<const char*>(p);
        p += text.size() + 1;
        // The 1-based number of the top-level popup this item belongs to. A popup at depth 0 takes
        // its number from the list it was just added to; deeper items inherit the number passed
        // in. Under the fourth popup, \"Options\", it is 4 at any depth.
        int mine = popupIndex;
        if (depth == 0 && (flags & zrcfmt::kMenuPopup)) {
            m.topPopups.push_back(text);
            mine = static_cast<int>(m.topPopups.size());
        }
        if (!(flags & zrcfmt::kMenuPopup) && !(flags & zrcfmt::kMenuSeparator)) {
            m.commands[text] = id;
            if (mine == 4) m.fourthPopup.push_back(text);
        }
        // The children come right after the popup item, so they have to be read before the end
        // flag is looked at. The last popup of a level carries kMenuEnd itself, and returning
        // first would skip its contents.
        if (flags & zrcfmt::kMenuPopup) ReadItems(p, depth + 1, mine, m);
        if (flags & zrcfmt::kMenuEnd) return;
    }
}

TEST(ZelkResources, TheMenuBarHoldsTheCommandsWithTheirTexts) {
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDR_MAINMENU), RT_MENU);
    ASSERT_NE(r, nullptr);
    // The template opens with two header words, 4 bytes in all, before the first item.
    const auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, r))) + 4;
    MenuRead m;
    int none = 0;
    ReadItems(p, 0, none, m);
    EXPECT_EQ(m.topPopups, (std::vector<std::string>{"File", "Resources", "Editors", "Options", "Help"}));
    const std::pair<const char*, std::uint16_t> items[] = {
        {"&About Zelk ...", 57664},
        {"E&xit", 57665},
        {"&Clear all", 32793},
        {"&Load Composition...     Ctrl+L", 32794},
        {"&Save Composition     Ctrl+S", 32795},
        {"&Import File", 32802},
        {"&Place", 32803},
        {"&Character", 32801},
        {"&Preferences...", 32824},
        {"&Merge Composition...", 32825},
        {"&Scene", 32826},
        {"Merge Composition as New S&cene...", 32827},
        {"Create New Behavior Resource", 32841},
        {"Create New Data Resource", 32842},
        {"Open Behavior Resource", 32839},
        {"Open Data Resource", 32840},
        {"&Export To Zelk Viewer", 32843},
        {"&Online Reference", 32844},
        {"&Save As...", 32845},
        {"Show &Attributes Manager View", 32848},
        {"Show &Hierarchy View", 32849},
        {"Show &Watch View", 32850},
        {"Show &Time Manager View", 32853},
        {"&Test Building blocks consistency", 32851},
        {"&Refresh Windows", 32852},
        {"Activate Trace &Mode (<Ctrl T>)", 32855},
        {"&Print Schematic", 32857},
    };
    // Indexing the map adds a missing text with id 0, which fails here. The count after the loop
    // then catches the opposite case, a command in the menu that this list does not have.
    for (auto [text, id] : items) EXPECT_EQ(m.commands[text], id) << text;
    EXPECT_EQ(m.commands.size(), std::size(items));
    // The trace-mode item is in the fourth menu.
    EXPECT_NE(std::find(m.fourthPopup.begin(), m.fourthPopup.end(), "Activate Trace &Mode (<Ctrl T>)"),
              m.fourthPopup.end());
}

// ---- the resource module

TEST(Gliferu, LoadedByNameItServesTheFrameworksPicturesUntilFreed) {
    // The load goes by the bare Windows name, and the path check below shows that it ended up at
    // the built module and not at some other file.
    HMODULE g = LoadLibrary("Gliferu.dll");
    ASSERT_NE(g, nullptr) << GetLastErrorText();
    char path[1024];
    ASSERT_GT(GetModuleFileName(g, path, sizeof path), 0u);
    EXPECT_TRUE(zsys::PathsEqual(path, GLIFERU_PATH));
    // The default icon, then the small image list's 60 icons at 11 x 11.
    EXPECT_NE(LoadIcon(g, MAKEINTRESOURCE(IDI_DEFAULT)), nullptr);
    const int smallIcons[] = {373, 374, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,  206,  207,
                              208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 376, 375,  380,  382,
                              383, 384, 385, 386, 387, 390, 389, 388, 392, 393, 526, 532, 533,  539,  949,
                              952, 950, 953, 534, 951, 963, 961, 960, 962, 964, 966, 965, 1011, 1122, 1156};
    ASSERT_EQ(std::size(smallIcons), 60u);
    for (int id : smallIcons) {
        // Asking for 11 by 11 makes LoadImage deliver that size whatever sizes the icon holds. The
        // icon is not loaded as shared, so it has to be destroyed at the end of each round.
        auto icon = static_cast<HICON>(LoadImage(g, MAKEINTRESOURCE(id), IMAGE_ICON, 11, 11, 0));
        ASSERT_NE(icon, nullptr) << id;
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(icon, &ii)) << id;
        BITMAP bm{};
        // The mask is measured because an icon has one even when it has no separate colour bitmap.
        GetObject(ii.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 11) << id;
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        DestroyIcon(icon);
    }
    struct Bitmap {
        UINT id;
        int w, h;
    };
    // At the sizes the status bar's panes and the preferences pages use.
    const Bitmap bitmaps[] = {{IDB_GHOST_PATTERN, 8, 8},  {IDB_SEPARATOR, 2, 19},     {IDB_BOMB, 19, 19},
                              {IDB_PLAY, 38, 19},         {IDB_STEP_CHECKED, 38, 19}, {IDB_PROFILER, 17, 19},
                              {IDB_CHECK_TICKED, 12, 12}, {IDB_SPIN_RIGHT, 8, 11}};
    for (const Bitmap& b : bitmaps) {
        SIZE s = BitmapSize(g, b.id);
        EXPECT_EQ(s.cx, b.w) << b.id;
        EXPECT_EQ(s.cy, b.h) << b.id;
    }
    // The application's own resources are not the module's, nor the other way round.
    EXPECT_EQ(LoadBitmap(g, MAKEINTRESOURCE(IDB_SPLASH)), nullptr);
    // Ids belong to the module they are looked up in, so a lookup in one must not fall through to
    // the other.
    EXPECT_EQ(LoadBitmap(Program(), MAKEINTRESOURCE(IDB_BOMB)), nullptr);
    ASSERT_TRUE(FreeLibrary(g));
    // The lookup is expected to fail cleanly on the freed handle. This relies on the load above
    // being the last one outstanding: a load elsewhere in the test program without its FreeLibrary
    // could keep the module in place.
    EXPECT_EQ(FindResource(g, MAKEINTRESOURCE(IDB_BOMB), RT_BITMAP), nullptr);
}

// Every bitmap a window of the framework asks the module for, by the window
// that asks: a missing one draws as a black box.
TEST(Gliferu, HoldsEveryBitmapTheWindowsAskFor) {
    HMODULE g = LoadLibrary(GLIFERU_PATH);
    ASSERT_NE(g, nullptr) << GetLastErrorText();
    // The ids are grouped by window so that a failure names the window that would be affected.
    // Toolbars share some pictures, so an id such as 705 appears in several groups.
    struct Window {
        const char* name;
        std::vector<UINT> ids;
    };
    const Window windows[] = {
        {"check boxes", {609, 610, 611, 612}},
        {"setup toolbar", {613, 614, 705, 834, 835, 719, 720, 721}},
        {"setup tabs",
         {780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792, 793, 794, 795, 796, 797, 798, 799, 800}},
        {"setup lines", {940, 941, 942, 1232, 1235, 1236, 1141, 1142, 1145}},
        {"curve setup", {636, 637, 638, 639, 640, 641, 644, 645, 1179, 1180, 1181, 1183,
                         642, 643, 646, 647, 648, 649, 650, 651, 1182, 1184, 1185, 1186}},
        {"2D sprite and texture setups", {1155, 1156, 1157, 1161, 1162, 1163}},
        {"sound page", {1158, 1159, 1160, 1192, 1193, 1194, 1195, 1196, 1197, 1198, 1199}},
        {"schematic toolbar",
         {834,  705,  976,  977,  973,  978,  974,  975,  777,  779,  778,  865,  866,  867,  868,  1136, 1139, 1138,
          1137, 1124, 1125, 1126, 1127, 1128, 1129, 1130, 1131, 1132, 1133, 1134, 1135, 965,  963,  964,  962,  989,
          990,  991,  985,  992,  986,  987,  988,  1002, 1003, 1004, 1005, 972,  970,  971,  969,  877,  878,  879,
          880,  893,  894,  895,  845,  1080, 1078, 1079, 1077, 885,  886,  887,  888,  1237, 1238, 1239, 1240}},
        {"schematic filter box",
         {993,  994,  995,  996,  997,  998,  999,  1000, 652,  653,  654,  658,  659,  660, 1164,
          1165, 1166, 1167, 1168, 1169, 1170, 1171, 1172, 1173, 1174, 1175, 1176, 1177, 1178}},
        {"preferences", {652, 653, 654, 655, 656, 657, 661, 662, 663}},
        {"profiler", {930, 933, 934, 1114, 1115, 1117, 1118, 1140, 1143, 1144}},
        {"tab bar", {812, 813, 814, 815}},
        {"hierarchy toolbar", {1045, 1046, 1047, 1048, 1052, 1042, 1043, 1044, 1049, 1050, 1051,
                               1041, 976,  977,  973,  978,  974,  975,  705,  834,  613,  614}},
    };
    // EXPECT lets the loop go on after a miss, so one run lists every missing bitmap. The lookup
    // does not decode the picture; the two loops after it load some of them to check their size.
    for (const Window& w : windows)
        for (UINT id : w.ids)
            EXPECT_NE(FindResource(g, MAKEINTRESOURCE(id), RT_BITMAP), nullptr) << w.name << ": " << id;
    // The point tools' pictures are as large as their buttons.
    for (UINT id : {636u, 637u, 638u, 639u, 644u, 645u, 1179u, 1180u, 1183u}) {
        SIZE s = BitmapSize(g, id);
        EXPECT_EQ(s.cx, 118) << id;
        EXPECT_EQ(s.cy, 17) << id;
    }
    for (UINT id : {640u, 641u, 1181u}) {
        SIZE s = BitmapSize(g, id);
        EXPECT_EQ(s.cx, 117) << id;
        EXPECT_EQ(s.cy, 17) << id;
    }
    FreeLibrary(g);
}

// ---- the players

std::string VersionText(const std::vector<std::uint8_t>& block, const std::string& key) {
    void* p = nullptr;
    UINT n = 0;
    std::string path = "\\StringFileInfo\\040904E4\\" + key;
    if (!VerQueryValue(block.data(), path.c_str(), &p, &n) || n == 0) return "<none>";
    // The length counts the closing zero, so \"NPQL.dll\" comes back with n = 9 and eight
    // characters are copied. The pointer leads into the block, and copying frees the result from
    // the block's lifetime.
    return std::string(static_cast<const char*>(p), n - 1);
}

// Returns an empty vector both when the file has no version block and when reading it fails, so
// callers need a single emptiness check before they query it.
std::vector<std::uint8_t> VersionBlock(const std::string& file) {
    DWORD size = GetFileVersionInfoSize(file.c_str(), nullptr);
    std::vector<std::uint8_t> b(size);
    if (size && !GetFileVersionInfo(file.c_str(), 0, size, b.data())) b.clear();
    return b;
}

// Swaps the last three characters for \".dll\", so a path ending in NPQL.so ends in NPQL.dll. It
// does not look at what it cuts off; the path has to end in \".so\".
std::string AsDll(std::string so) { return so.substr(0, so.size() - 3) + ".dll"; }

TEST(PlayerResources, TheBrowserPluginsVersionBlockNamesItsMimeType) {
    std::vector<std::uint8_t> block = VersionBlock(AsDll(NPQL_PATH));  // "NPQL.dll", as the browser names it
    ASSERT_FALSE(block.empty()) << GetLastError();
    const std::pair<const char*, const char*> values[] = {
        {"MIMEType", "application/x-zelk"},       {"FileExtents", "qcp"},
        {"FileOpenName", "ZelkQuendral (*.qcp)"}, {"FileDescription", "Zelk Plugin 1.00"},
        {"InternalName", "ZelkQuendral"},         {"OriginalFilename", "NPQL.dll"},
    };
    for (auto [key, text] : values) EXPECT_EQ(VersionText(block, key), text) << key;
    void* p = nullptr;
    UINT n = 0;
    // The root path \"\\\" gives the fixed, binary part of the block. It is copied out with memcpy
    // because the block is a plain byte buffer and p need not be aligned for the structure.
    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &p, &n));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, p, sizeof fixed);
    // Each version is two double words with two 16-bit parts apiece, high part first: 0x00010000
    // and 0x00000001 read as 1.0.0.1.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000001u);
    ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &p, &n));
    // Four bytes are exactly one pair of language and code page, so this also checks that the
    // block declares a single translation.
    ASSERT_EQ(n, 4u);
    WORD pair[2];
    std::memcpy(pair, p, 4);
    EXPECT_EQ(pair[0], 0x0409);
    EXPECT_EQ(pair[1], 0x04E4);
}

TEST(PlayerResources, TheControlsStringsPageAndVersion) {
    std::vector<std::uint8_t> block = VersionBlock(ZELKAX_PATH);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(VersionText(block, "FileDescription"), "ZelkAX ActiveX Control Module");
    EXPECT_EQ(VersionText(block, "InternalName"), "ZELKAX");
    EXPECT_EQ(VersionText(block, "OriginalFilename"), "ZELKAX.OCX");
    HMODULE ax = LoadLibrary(ZELKAX_PATH);
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(String(ax, 1), "Zelk ActiveX Control");
    EXPECT_EQ(String(ax, 2), "ZelkAX Property Page");
    EXPECT_EQ(String(ax, 200), "General");
    // The same number serves as string, dialog and bitmap id without a clash, since each resource
    // type has its own numbering: 200 is a string above and the property page here, and 1 is a
    // string and the toolbox bitmap.
    HRSRC page = FindResource(ax, MAKEINTRESOURCE(200), RT_DIALOG);
    ASSERT_NE(page, nullptr);
    const auto* d = static_cast<const std::uint8_t*>(LockResource(LoadResource(ax, page)));
    // Reads a little-endian word at a byte offset of the dialog template. After 8 bytes of styles
    // come the control count at 8, the position at 10 and 12, and the width and height at 14 and
    // 16.
    auto u16 = [&](int at) { return d[at] | (d[at + 1] << 8); };
    EXPECT_EQ(u16(8), 0);     // no controls
    EXPECT_EQ(u16(14), 250);  // width in dialog units
    EXPECT_EQ(u16(16), 62);
    SIZE toolbox = BitmapSize(ax, 1);
    EXPECT_EQ(toolbox.cx, 16);
    // The template pointer d leads into the module's own data, so the module is freed after the
    // last read through it.
    FreeLibrary(ax);
}

// ---- the art

TEST(ZelkArt, TheManifestIsTheGeneratorsAndEveryEntryIsInItsModule) {
    std::string cmd = std::string(ZELK_ART_PROGRAM) + " --manifest";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string generated;
    char buf[4096];
    // The output is read to its end before pclose, so the generator can finish writing and its
    // exit status reflects its own work and not a broken pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) generated.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::ifstream kept(ZELK_MANIFEST);
    std::string committed((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // A manifest that cannot be opened reads as empty and fails here. The test still goes on,
    // checking entries against the kept text.
    EXPECT_EQ(generated, committed) << "resources/art/manifest.txt is out of date";

    // The keys are the module names as the manifest's first column spells them. The program's own
    // handle needs no release; the two loaded modules are freed at the end.
    std::map<std::string, HMODULE> modules = {
        {"ZELK", Program()}, {"Gliferu", LoadLibrary(GLIFERU_PATH)}, {"ZelkAX", LoadLibrary(ZELKAX_PATH)}};
    std::istringstream lines(committed);
    int entries = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string module, type, file;
        int id = 0;
        // Fields are split at white space, so a file name in the manifest cannot contain a blank.
        f >> module >> type >> id >> file;
        // Icons and cursors are looked up by their group, the directory that lists the single
        // pictures. Any type other than BITMAP or ICON is treated as a cursor.
        LPCSTR rt = type == "BITMAP" ? RT_BITMAP : type == "ICON" ? RT_GROUP_ICON : RT_GROUP_CURSOR;
        // Without this check, an unknown name would be added to the map with a null handle, and a
        // null handle means the program's own resources.
        ASSERT_TRUE(modules.count(module)) << line;
        EXPECT_NE(FindResource(modules[module], MAKEINTRESOURCE(id), rt), nullptr) << line;
        // The table holds the picture as drawn.
        if (type == "BITMAP") {
            std::vector<std::uint8_t> bmp = FileBytes(std::string(ZELK_ART) + "/" + file);
            HRSRC r = FindResource(modules[module], MAKEINTRESOURCE(id), rt);
            ASSERT_NE(r, nullptr);
            // A bitmap resource is the file without its 14-byte file header, so a file of 1078
            // bytes is stored as 1064. This check also stops an unreadable, empty file before
            // bmp.size() - 14 below could wrap around.
            ASSERT_EQ(SizeofResource(modules[module], r) + 14, bmp.size()) << line;
            EXPECT_EQ(std::memcmp(LockResource(LoadResource(modules[module], r)), bmp.data() + 14, bmp.size() - 14), 0)
                << line;
        }
        ++entries;
    }
    // Guards against a manifest that is empty or cut short, for which the loop would pass with
    // little or nothing checked.
    EXPECT_GT(entries, 90);
    FreeLibrary(modules["Gliferu"]);
    FreeLibrary(modules["ZelkAX"]);
}

}  // namespace
