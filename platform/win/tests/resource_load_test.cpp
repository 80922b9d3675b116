// Resources of the program and of a table-only module: finding them by type
// and name, their data, strings, accelerator tables, and a module's table
// coming and going with LoadLibrary and FreeLibrary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AccelTable.h"
#include "sys/errors.h"
#include "sys/module.h"
#include "test_ids.h"
#include "win/windows.h"

namespace {

// Checks the resource calls against a table built into the test program and one carried by a
// separately loaded module. Raw data is reached from FindResource through LoadResource and
// LockResource, while LoadString, LoadAccelerators, LoadBitmap and LoadIcon take a module and an
// id directly. A null module stands for the program, so several checks compare null with the
// handle from Program(). The module test depends on its order: handles are made while the module
// is loaded, then tried again after its last reference is freed.
HMODULE Program() { return GetModuleHandle(nullptr); }

// Filling the buffer with x gives the length check its force: strlen equals the returned count
// only if LoadString put a terminator right after the characters it counted. max must not exceed
// 256, the size of buf.
std::string Loaded(HINSTANCE inst, UINT id, int max = 256) {
    char buf[256];
    std::memset(buf, 'x', sizeof buf);
    int n = LoadString(inst, id, buf, max);
    EXPECT_EQ(static_cast<int>(std::strlen(buf)), n);
    return std::string(buf, static_cast<std::size_t>(n));
}

TEST(ResourceFind, TheProgramsTableAnswersForItsHandleAndForNull) {
    HRSRC a = FindResource(Program(), MAKEINTRESOURCE(IDB_BITS24), RT_BITMAP);
    HRSRC b = FindResource(nullptr, MAKEINTRESOURCE(IDB_BITS24), RT_BITMAP);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // A packed DIB: the 40-byte header, then 23 rows of 63 pixels at 3 bytes, padded to 4.
    EXPECT_EQ(SizeofResource(Program(), a), 40u + 23u * 192u);
    const auto* data = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, a)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->biWidth, 63);
    // A positive height marks a bottom-up bitmap, so the first row in the data is the lowest row
    // of the picture.
    EXPECT_EQ(data->biHeight, 23);
    EXPECT_EQ(data->biBitCount, 24);
    // In Win32 FreeResource answers zero on success, so FALSE is the expected result.
    EXPECT_FALSE(FreeResource(LoadResource(nullptr, a)));
}

TEST(ResourceFind, NamesAndTypesByOrdinalTextOrNumberSign) {
    struct Case {
        const char* what;
        LPCSTR name;
        LPCSTR type;
        bool found;
    };
    // Text that starts with # is read as a decimal ordinal: #620 finds a bitmap and #2 is
    // RT_BITMAP, while plain 620 is looked up as a name and not found. #62x must fail as a whole
    // instead of being cut to 62.
    const Case cases[] = {
        {"ordinal", MAKEINTRESOURCE(IDB_BITS8), RT_BITMAP, true},
        {"#ordinal", "#620", RT_BITMAP, true},
        {"#ordinal type", MAKEINTRESOURCE(IDB_BITS8), "#2", true},
        {"name, any case", "checkers", RT_BITMAP, true},
        {"name, upper case", "CHECKERS", RT_BITMAP, true},
        {"named resource by ordinal", MAKEINTRESOURCE(1), RT_BITMAP, false},
        {"ordinal as a name", "620", RT_BITMAP, false},
        {"#0", "#0", RT_BITMAP, false},
        {"#junk", "#62x", RT_BITMAP, false},
        {"wrong type", MAKEINTRESOURCE(IDB_BITS8), RT_ICON, false},
        {"rcdata", MAKEINTRESOURCE(IDR_DATA), RT_RCDATA, true},
    };
    for (const Case& c : cases) EXPECT_EQ(FindResource(nullptr, c.name, c.type) != nullptr, c.found) << c.what;
}

TEST(ResourceFind, MissingResourcesNameWhatIsMissing) {
    // One reset is enough for the three error checks below. Each lookup fails for a different
    // reason, so a call that set no error would leave the previous, different code behind.
    SetLastError(0);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(999), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), MAKEINTRESOURCE(11)), nullptr);  // no type 11 here
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // A module without a table: the handle of the window system's own library.
    HMODULE win = zsys::ModuleFromAddress(reinterpret_cast<const void*>(&FindResourceA));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(FindResource(win, MAKEINTRESOURCE(IDB_BITS8), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    // MAKEINTRESOURCE(0) is the null pointer too, so ordinal 0 cannot name a resource or a type.
    EXPECT_EQ(FindResource(nullptr, nullptr, RT_BITMAP), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(IDB_BITS8), nullptr), nullptr);
}

TEST(ResourceFind, ForeignHandlesAreRefused) {
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDB_BITS8), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    // The address of a local array is a handle that FindResource never gave out; it must be
    // refused with null and with size 0.
    int junk[8] = {};
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(junk)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(junk)), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    // A resource of the program is not one of another module.
    HMODULE win = zsys::ModuleFromAddress(reinterpret_cast<const void*>(&FindResourceA));
    // r is valid for the program, so these refusals come from pairing it with the wrong module.
    EXPECT_EQ(LoadResource(win, r), nullptr);
    EXPECT_EQ(SizeofResource(win, r), 0u);
}

TEST(ResourceString, StringsLoadAsTheScriptWroteThemInWindows1252) {
    struct Case {
        UINT id;
        std::string text;
    };
    // The expected bytes are Windows-1252: E9 is e acute, and 80, 96 and 85 are the euro sign, en
    // dash and ellipsis. A C++ hex escape swallows every hex digit that follows, so \xE9 ends here
    // only because p is not one.
    const Case cases[] = {
        {IDS_FIRST, "First"},           {IDS_HELLO, "Hello, world"},
        {IDS_FRENCH, "D\xE9placement"}, {IDS_ESCAPES, "tab\there AA \"quoted\" back\\slash"},
        {IDS_JOINED, "joined text"},    {IDS_EURO, "\x80 \x96 \x85"},
    };
    for (const Case& c : cases) EXPECT_EQ(Loaded(nullptr, c.id), c.text) << c.id;
    EXPECT_EQ(Loaded(Program(), IDS_HELLO), "Hello, world");
}

TEST(ResourceString, TooSmallBuffersTakeWhatFitsAndMissingStringsAnswerZero) {
    // The size includes the terminator: 6 leaves room for the five letters of Hello, and 1 leaves
    // room for the terminator alone.
    EXPECT_EQ(Loaded(nullptr, IDS_HELLO, 6), "Hello");
    EXPECT_EQ(Loaded(nullptr, IDS_HELLO, 1), "");
    struct Missing {
        const char* what;
        UINT id;
    };
    // String tables are stored in blocks of 16, so an id can miss because its block is absent or
    // because its slot is empty. The last id has the same low 16 bits as IDS_HELLO; a lookup that
    // cut it to a WORD would wrongly find that string.
    const Missing missing[] = {
        {"no block", 5000},
        {"empty slot of a block", IDS_MISSING_IN_BLOCK},
        {"slot before the first", IDS_FIRST - 1},
        {"beyond 16 bits", 0x10000 + IDS_HELLO},
    };
    for (const Missing& m : missing) {
        // The starting text shows that a failed load still writes an empty string.
        char buf[32] = "unchanged";
        EXPECT_EQ(LoadString(nullptr, m.id, buf, sizeof buf), 0) << m.what;
        EXPECT_STREQ(buf, "") << m.what;
    }
    char buf[8];
    EXPECT_EQ(LoadString(nullptr, IDS_HELLO, nullptr, 8), 0);
    EXPECT_EQ(LoadString(nullptr, IDS_HELLO, buf, 0), 0);
}

TEST(ResourceAccelerators, TheTableHoldsTheScriptsKeysAndIsShared) {
    HACCEL a = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_KEYS));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadAccelerators(Program(), MAKEINTRESOURCE(IDR_KEYS)), a);
    auto keys = winsys::AccelTableKeys(a);
    ASSERT_TRUE(keys);
    struct Key {
        // Bits of fVirt: 0x01 virtual key, 0x02 no invert, 0x04 Shift, 0x08 Ctrl, 0x10 Alt. Ctrl+L
        // is therefore 0x09. Without 0x01 the key is a character code, and Q, the 17th letter,
        // gives 17 for ^Q.
        BYTE fVirt;
        WORD key, cmd;
    };
    const Key want[] = {
        {0x01 | 0x08, 'L', 32847},         // Ctrl+L
        {0x01 | 0x10 | 0x02, 'A', 32001},  // Alt+A, virtual keys of letters are capitals
        {0x01 | 0x04 | 0x08, VK_TAB, 32814},
        {0x00, 17, 32002},  // "^Q": the control character
        {0x00, 'q', 32003},
    };
    // Must stop the test on a mismatch, since the loop indexes want by the size of keys.
    ASSERT_EQ(keys->size(), std::size(want));
    for (std::size_t i = 0; i < keys->size(); ++i) {
        EXPECT_EQ((*keys)[i].fVirt, want[i].fVirt) << i;
        EXPECT_EQ((*keys)[i].key, want[i].key) << i;
        EXPECT_EQ((*keys)[i].cmd, want[i].cmd) << i;
    }
    EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_KEYS + 1)), nullptr);
    EXPECT_EQ(LoadAccelerators(nullptr, nullptr), nullptr);
}

TEST(ResourceModule, ATableOnlyModuleServesItsResourcesUntilFreed) {
    HMODULE m = LoadLibrary(RESOURCE_MODULE_PATH);
    ASSERT_NE(m, nullptr) << GetLastErrorText();
    EXPECT_NE(m, Program());
    HRSRC r = FindResource(m, MAKEINTRESOURCE(IDB_MODULE), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(IDB_MODULE), RT_BITMAP), nullptr);  // not the program's
    HBITMAP bmp = LoadBitmap(m, MAKEINTRESOURCE(IDB_MODULE));
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 40);
    EXPECT_EQ(bm.bmHeight, 12);
    // Both tables hold IDS_HELLO with different texts, so the pair shows that the module argument
    // picks the table.
    EXPECT_EQ(Loaded(m, IDS_HELLO), "Hello from the module");
    EXPECT_EQ(Loaded(nullptr, IDS_HELLO), "Hello, world");
    HACCEL keys = LoadAccelerators(m, MAKEINTRESOURCE(IDR_KEYS));
    ASSERT_NE(keys, nullptr);
    EXPECT_NE(keys, LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_KEYS)));
    HICON shared = LoadIcon(m, MAKEINTRESOURCE(IDI_TEST));
    ASSERT_NE(shared, nullptr);

    // A second load counts a reference: the table stays after one free.
    HMODULE again = LoadLibrary(RESOURCE_MODULE_PATH);
    EXPECT_EQ(again, m);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_NE(FindResource(m, MAKEINTRESOURCE(IDB_MODULE), RT_BITMAP), nullptr);

    // From here m is a stale handle. Lookups through it must fail cleanly with the error of a
    // module that has no table.
    ASSERT_TRUE(FreeLibrary(m));
    SetLastError(0);
    EXPECT_EQ(FindResource(m, MAKEINTRESOURCE(IDB_MODULE), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(LoadBitmap(m, MAKEINTRESOURCE(IDB_MODULE)), nullptr);
    EXPECT_EQ(Loaded(m, IDS_HELLO), "");
    // What was made from the module's table went with it; the bitmap made
    // before is the caller's and stays.
    EXPECT_FALSE(winsys::AccelTableKeys(keys));
    ICONINFO ii{};
    EXPECT_FALSE(GetIconInfo(shared, &ii));
    EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    DeleteObject(bmp);
    // The program's own table is untouched.
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(IDB_BITS8), RT_BITMAP), nullptr);
}

}  // namespace
