/*
 * Exercises the Windows registry calls on top of a text file: values, names, enumeration,
 * deletion, rights, damaged files, failed writes, and many threads or processes writing at once. A
 * typical test makes keys through the helpers, calls zreg::ReloadRegistry() to drop what is in
 * memory, and reads again, so that the answer must come from the file. Others write the file's
 * text themselves, or compare it byte for byte after a change. Tests with several processes fork
 * children that report by exit status or shared memory and leave through _exit, so that the
 * fixture's cleanup runs in the parent alone.
 */
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "RegistryFixture.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/paths.h"

namespace {

using Bytes = std::vector<BYTE>;

// The bytes of a literal: T without its terminating zero, Z with it.
template <std::size_t N>
Bytes T(const char (&text)[N]) {
    // The array bound counts the zero the compiler adds, and zeros inside the literal are kept:
    // T("a\0b") is 3 bytes and Z("a\0b") is 4.
    return Bytes(text, text + N - 1);
}
template <std::size_t N>
Bytes Z(const char (&text)[N]) {
    return Bytes(text, text + N);
}

// Makes every missing level of the path in one call. A failure is recorded without ending the
// test, and the handle returned is the caller's to close.
HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr, DWORD options = 0) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS)
        << path;
    return key;
}

// A test that wants a refusal passes the error as expected and ignores the null handle that comes
// back; there is nothing to close then.
HKEY Open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS, LSTATUS expected = ERROR_SUCCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, access, &key), expected) << path;
    return key;
}

// The value's type and bytes, or the error.
LSTATUS Query(HKEY key, const char* name, DWORD& type, Bytes& data) {
    DWORD size = 0;
    // Asks for the size first with a null buffer, then reads into a vector of exactly that size. A
    // missing value ends here, with data left as the caller had it.
    LSTATUS status = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    // The filler 0xCC makes bytes that the second call reports but does not write show up in a
    // comparison.
    data.assign(size, 0xCC);
    return RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
}

std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // The size goes in as the room in the buffer and comes out as the name's length without
        // its zero, so it must be set again on every turn.
        DWORD size = sizeof name;
        LSTATUS status = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        // Type and data are not asked for, so the length of a value's data cannot make this answer
        // ERROR_MORE_DATA. The default value appears as an empty name.
        LSTATUS status = RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        names.emplace_back(name);
    }
    return names;
}

// One value to set and read back. The two byte lists differ just where the registry adds missing
// terminators to a text.
struct ValueCase {
    const char* name;
    DWORD type;
    Bytes stored;    // what is set
    Bytes expected;  // what reads back
};

std::vector<ValueCase> ValueCases() {
    // Lowest byte first, this is 0x8000000A: the top bit is set, so a reader that treats the
    // number as signed or cuts it short is caught.
    const BYTE dword[] = {0x0A, 0x00, 0x00, 0x80};
    // Holds a zero, 0xFF, line feed, carriage return, quote and backslash: bytes that would upset
    // a text file if they were written as they are.
    const BYTE binary[] = {0x00, 0xFF, 0x10, 0x0A, 0x0D, 0x22, 0x5C};
    const BYTE qword[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A list ends with two zeros: Z("a\0bc\0") is 6 bytes, the last zero being the compiler's. The
    // unterminated list goes in as 3 bytes and comes back as 5, with both zeros added. Numbers get
    // no such repair: the 2-byte dword stays 2 bytes long.
    return {
        {"Render Engine", REG_SZ, Z("wy3d_glr.dll"), Z("wy3d_glr.dll")},
        {"", REG_SZ, Z("default value"), Z("default value")},
        {"Jpeg Quality", REG_DWORD, Bytes(dword, dword + 4), Bytes(dword, dword + 4)},
        {"Blob", REG_BINARY, Bytes(binary, binary + 7), Bytes(binary, binary + 7)},
        {"Empty Blob", REG_BINARY, Bytes(), Bytes()},
        {"Path", REG_EXPAND_SZ, Z("%HOME%\\x"), Z("%HOME%\\x")},
        {"List", REG_MULTI_SZ, Z("a\0bc\0"), Z("a\0bc\0")},
        {"Q", REG_QWORD, Bytes(qword, qword + 8), Bytes(qword, qword + 8)},
        // Names and texts that need escaping in the file.
        {"Quote \" back \\ slash", REG_SZ, Z("line1\r\nline2\ttab \"q\" \\ \x01\x7f\xe9"),
         Z("line1\r\nline2\ttab \"q\" \\ \x01\x7f\xe9")},
        {"=[x]@", REG_SZ, Z(""), Z("")},
        // Unterminated texts are stored terminated.
        {"Unterminated", REG_SZ, T("abc"), Z("abc")},
        {"Unterminated List", REG_MULTI_SZ, T("a\0b"), Z("a\0b\0")},
        {"Embedded Zero", REG_SZ, Z("a\0b"), Z("a\0b")},
        {"Odd Dword", REG_DWORD, T("\x01\x02"), T("\x01\x02")},
    };
}

}  // namespace

TEST_F(RegistryFixture, ValuesOfEveryTypeRoundTripThroughTheFile) {
    DWORD disposition = 0;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\General", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    auto cases = ValueCases();
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, c.stored.data(), static_cast<DWORD>(c.stored.size())),
                  ERROR_SUCCESS)
            << c.name;
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The first pass reads what the set calls wrote. Its "Pass" value then makes the registry save
    // what it has parsed, so the second pass checks that reading and writing again changes
    // nothing.
    for (int pass = 0; pass < 2; ++pass) {
        zreg::ReloadRegistry();  // everything again from the file
        key = Create(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\General", &disposition);
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        for (const auto& c : cases) {
            DWORD type = 0;
            Bytes data;
            ASSERT_EQ(Query(key, c.name, type, data), ERROR_SUCCESS) << c.name;
            EXPECT_EQ(type, c.type) << c.name;
            EXPECT_EQ(data, c.expected) << c.name;
        }
        // There are 14 cases, so 14 names are expected on the first pass and 15 on the second.
        EXPECT_EQ(ValueNames(key).size(), cases.size() + pass);  // "Pass" from the first round
        // A change to re-save the file on the first pass.
        BYTE one = 1;
        RegSetValueEx(key, "Pass", 0, REG_BINARY, &one, 1);
        RegCloseKey(key);
    }
}

TEST_F(RegistryFixture, FileTextIsReadable) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\General");
    const char text[] = "C:\\Zelk\\a.qcp";
    RegSetValueEx(key, "Recent File 1", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    DWORD ten = 10;
    RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ten), 4);
    RegCloseKey(key);
    std::string file = FileText();
    // With a start position of 0, rfind can match at the very beginning alone, so the header must
    // be the first thing in the file.
    EXPECT_EQ(file.rfind("ZELK REGISTRY 1\n", 0), 0u);
    // Backslashes are doubled inside quoted texts but stay single in the section line. The number
    // 10 is written as eight hex digits, and values follow in the order they were set.
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Quendral\\Zelk 1.0\\General]\n"
                        "\"Recent File 1\"=sz:\"C:\\\\Zelk\\\\a.qcp\"\n"
                        "\"Count\"=dword:0000000a\n"),
              std::string::npos)
        << file;
}

TEST_F(RegistryFixture, NamesCompareWithoutCaseAndKeepTheirCase) {
    HKEY key = Create(HKEY_CLASSES_ROOT, "MIME\\DataBase\\Content Type\\application/x-zelk");
    const char ext[] = ".qcp";
    RegSetValueEx(key, "Extension", 0, REG_SZ, reinterpret_cast<const BYTE*>(ext), sizeof ext);
    RegCloseKey(key);
    // Each level of the path is spelled in another case than the one it was made with, so the
    // lookup must ignore case at every step.
    key = Open(HKEY_CLASSES_ROOT, "mime\\DATABASE\\content type\\APPLICATION/X-ZELK");
    DWORD type = 0;
    Bytes data;
    EXPECT_EQ(Query(key, "EXTENSION", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Z(".qcp"));
    // Setting under another case replaces the value and keeps its first name.
    const char other[] = ".qob";
    RegSetValueEx(key, "extension", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    // One name, not two: a set that compared case would have added a second value.
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Extension"});
    RegCloseKey(key);
    key = Open(HKEY_CLASSES_ROOT, "Mime\\Database");
    EXPECT_EQ(SubkeyNames(key), std::vector<std::string>{"Content Type"});
    RegCloseKey(key);
    // The hives are separate.
    Open(HKEY_CURRENT_USER, "MIME", KEY_READ, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFixture, ShortBuffersAnswerMoreDataWithTheSizeNeeded) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\3D Layout");
    const char text[] = "0123456789";
    RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    // The text is ten digits and a zero, 11 bytes. With room for 5 the call must fail, say 11, and
    // leave the buffer alone instead of filling part of it.
    DWORD size = 5, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(buffer[0], 'x');  // nothing was copied
    // A null buffer is a question about the size, so the answer is success even though the size
    // passed in is 0.
    size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 11u);
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 11u);
    EXPECT_STREQ(buffer, text);
    // A 4-byte read of a DWORD, as code reading "RealTime Notifications" does.
    DWORD value = 7, four = 4;
    RegSetValueEx(key, "RealTime Notifications", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    DWORD got = 0;
    EXPECT_EQ(RegQueryValueEx(key, "RealTime Notifications", nullptr, &type, reinterpret_cast<LPBYTE>(&got), &four),
              ERROR_SUCCESS);
    EXPECT_EQ(got, 7u);
    EXPECT_EQ(type, REG_DWORD);

    // Enumeration: a name buffer too short, then a data buffer too short.
    char name[4];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    char longName[64];
    nameSize = sizeof longName;
    // The name fits this time and the data does not: 3 bytes of room for 11.
    DWORD dataSize = 3;
    EXPECT_EQ(RegEnumValue(key, 0, longName, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 11u);
    // Both sizes carry results out as well as room in; dataSize now holds 11. They are set back to
    // the real room before the next call.
    nameSize = sizeof longName;
    dataSize = sizeof buffer;
    EXPECT_EQ(RegEnumValue(key, 0, longName, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &dataSize),
              ERROR_SUCCESS);
    EXPECT_STREQ(longName, "Text");
    EXPECT_EQ(nameSize, 4u);
    RegCloseKey(key);

    key = Open(HKEY_CURRENT_USER, "Software\\Quendral");
    // "Zelk 1.0" needs 9 characters with its zero.
    DWORD small = 4;
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryFixture, EnumerationOrderAndKeyInformation) {
    HKEY root = Create(HKEY_LOCAL_MACHINE, "Software\\Test");
    // Made out of order and in mixed case, so that the sorted listing cannot be mistaken for the
    // order of creation.
    for (const char* sub : {"beta", "Alpha", "gamma", "ALPHA2", "Delta"}) RegCloseKey(Create(root, sub));
    for (const char* value : {"zeta", "Eta", "alpha"}) {
        DWORD d = 1;
        RegSetValueEx(root, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4);
    }
    // Subkeys come sorted without regard to case, which puts "ALPHA2" between "Alpha" and "beta";
    // comparing plain bytes would put it first. Values are not sorted.
    std::vector<std::string> keys = {"Alpha", "ALPHA2", "beta", "Delta", "gamma"};
    std::vector<std::string> values = {"zeta", "Eta", "alpha"};  // in the order they were set
    EXPECT_EQ(SubkeyNames(root), keys);
    EXPECT_EQ(ValueNames(root), values);
    DWORD subKeys = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
    EXPECT_EQ(RegQueryInfoKey(root, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &count, &maxName, &maxData,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 5u);
    // The longest lengths leave out the terminating zero: 6 for "ALPHA2" and 5 for the value name
    // "alpha". The longest data is counted in bytes, 4 for a DWORD.
    EXPECT_EQ(maxSub, 6u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 4u);
    RegCloseKey(root);
    zreg::ReloadRegistry();
    root = Open(HKEY_LOCAL_MACHINE, "software\\test");
    EXPECT_EQ(SubkeyNames(root), keys);  // empty keys persist too
    EXPECT_EQ(ValueNames(root), values);
    char name[16];
    // Indexes run from 0 to 4 for the five subkeys, so 5 is the first one past the end.
    EXPECT_EQ(RegEnumKey(root, 5, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKey(root, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Alpha");
    RegCloseKey(root);
}

TEST_F(RegistryFixture, DeletingValuesAndKeys) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\3D Layout");
    DWORD d = 1;
    RegSetValueEx(key, "RealTime Notifications", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4);
    EXPECT_EQ(RegDeleteValue(key, "realtime notifications"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "RealTime Notifications"), ERROR_FILE_NOT_FOUND);
    DWORD type;
    Bytes data;
    EXPECT_EQ(Query(key, "RealTime Notifications", type, data), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    HKEY app = Open(HKEY_CURRENT_USER, "Software\\Quendral");
    RegCloseKey(Create(app, "Zelk 1.0\\3D Layout\\Deeper"));
    EXPECT_EQ(RegDeleteKey(app, "Zelk 1.0"), ERROR_ACCESS_DENIED);  // it has subkeys
    // RegDeleteKey takes a single key without subkeys. The lowest one goes, and asking again finds
    // nothing. RegDeleteTree below takes a key with everything under it.
    EXPECT_EQ(RegDeleteKey(app, "Zelk 1.0\\3D Layout\\deeper"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(app, "Zelk 1.0\\3D Layout\\deeper"), ERROR_FILE_NOT_FOUND);
    // Opened before the tree is deleted, to have a handle that outlives its key.
    HKEY layout = Open(app, "Zelk 1.0\\3D Layout");
    EXPECT_EQ(RegDeleteTree(app, "Zelk 1.0"), ERROR_SUCCESS);
    // The open handle now names a deleted key.
    EXPECT_EQ(RegSetValueEx(layout, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_KEY_DELETED);
    // A handle to a deleted key is still open and still has to be closed.
    EXPECT_EQ(RegCloseKey(layout), ERROR_SUCCESS);
    EXPECT_TRUE(SubkeyNames(app).empty());
    // A null subkey means the key of the handle itself, here a hive, and a hive cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(app);
    zreg::ReloadRegistry();
    // The deletion must have reached the file too, while the parent stays although nothing is left
    // in it.
    Open(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0", KEY_READ, ERROR_FILE_NOT_FOUND);
    RegCloseKey(Open(HKEY_CURRENT_USER, "Software\\Quendral", KEY_READ));
}

TEST_F(RegistryFixture, ErrorsForMissingKeysBadHandlesAndRights) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    int notAKey = 0;
    // A pointer that no registry call gave out. Calls must answer with an error for it and not
    // treat the int behind it as a key.
    HKEY bogus = reinterpret_cast<HKEY>(&notAKey);
    DWORD size = 4, type = 0;
    BYTE data[4];
    EXPECT_EQ(RegQueryValueEx(bogus, "x", nullptr, &type, data, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // The limit is on one level of the path, not on the whole: the deep key test further down uses
    // a path of 9,999 characters.
    std::string tooLong(300, 'k');
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);

    key = Create(HKEY_CURRENT_USER, "Software\\Rights");
    RegCloseKey(key);
    // Rights belong to the handle, not to the key. The same key refuses changes through this
    // handle and takes them through the KEY_WRITE one below, which in turn may not read.
    key = Open(HKEY_CURRENT_USER, "Software\\Rights", KEY_READ);
    DWORD d = 1;
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_ACCESS_DENIED);
    // There is no value "x" yet, and still the answer is access denied and not file not found: the
    // rights are looked at first.
    EXPECT_EQ(RegDeleteValue(key, "x"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    key = Open(HKEY_CURRENT_USER, "Software\\Rights", KEY_WRITE);
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "x", nullptr, &type, data, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryFixture, DamagedFileLosesOnlyTheDamagedLines) {
    // Each bad line fails in its own way: "0g" is not hex, nine digits are too many for a dword,
    // "\q" is no escape, and a list of bytes may not end in a comma. A section line that does not
    // parse also ends the section before it, so "Lost", "Lost2" and "Lost3" must not turn up under
    // "Good".
    std::string text =
        "garbage before any key\n"
        "\"Orphan\"=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Software\\Good]\r\n"
        "\"Kept\"=dword:0000002a\r\n"
        "\"BadHex\"=hex(3):0g,11\n"
        "\"Truncated\"=sz:\"no end\n"
        "\"BadType\"=hex(99999999999):00\n"
        "\"NoEquals\" dword:1\n"
        "\"Long\"=dword:123456789\n"
        "\"Escapes\"=sz:\"bad \\q escape\"\n"
        "=sz:\"x\"\n"
        "[HKEY_NOWHERE\\Software\\Lost]\n"
        "\"Lost\"=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Software\\Broken%zz]\n"
        "\"Lost2\"=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Software\\Unclosed\n"
        "\"Lost3\"=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Software\\Good\\Child]\n"
        "\"Text\"=sz:\"fine\"\n"
        "@=hex(3):01,02\n"
        "\"Trailing\"=hex(3):01,\n";
    // The length is given because the text begins with a zero byte, at which a plain literal would
    // end: 3 raw bytes, 13 characters, then 0x01 and the newline make 18.
    text += std::string("\0\xff\xfe binary junk \x01\n", 18);
    // Junk lines do not end a section, so this value still belongs to "Good\Child".
    text += "\"AfterJunk\"=dword:00000003";  // no final newline
    ASSERT_TRUE(zelktest::WriteFile(File(), text));
    zreg::ReloadRegistry();

    HKEY good = Open(HKEY_CURRENT_USER, "Software\\Good", KEY_READ);
    EXPECT_EQ(ValueNames(good), std::vector<std::string>{"Kept"});
    DWORD type;
    Bytes data;
    EXPECT_EQ(Query(good, "Kept", type, data), ERROR_SUCCESS);
    // 0x2a is 42, stored lowest byte first. Its line ends in a carriage return and line feed,
    // which must not get into the value.
    EXPECT_EQ(data, Bytes({0x2A, 0, 0, 0}));
    HKEY child = Open(good, "Child", KEY_READ);
    // The empty name is the default value, which the file writes as "@".
    EXPECT_EQ(ValueNames(child), (std::vector<std::string>{"Text", "", "AfterJunk"}));
    EXPECT_EQ(Query(child, nullptr, type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes({1, 2}));
    RegCloseKey(child);
    RegCloseKey(good);
    HKEY software = Open(HKEY_CURRENT_USER, "Software", KEY_READ);
    // None of the three bad section lines may make a key, not even an empty one.
    EXPECT_EQ(SubkeyNames(software), std::vector<std::string>{"Good"});
    RegCloseKey(software);
}

TEST_F(RegistryFixture, ChangesByAnotherWriterAreSeen) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
    DWORD one = 1;
    RegSetValueEx(key, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    // Another process rewrites the file.
    std::string text =
        "ZELK REGISTRY 1\n[HKEY_CURRENT_USER\\Software\\Shared]\n\"v\"=dword:00000002\n"
        "\"w\"=sz:\"new\"\n";
    // The file is replaced without a reload, so the next query has to notice the change by itself.
    // The open handle must go on working and lead to the key as newly read.
    ASSERT_TRUE(zelktest::WriteFile(File(), text));
    DWORD type;
    Bytes data;
    ASSERT_EQ(Query(key, "v", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes({2, 0, 0, 0}));
    EXPECT_EQ(Query(key, "w", type, data), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryFixture, VolatileKeysAreNotWritten) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Session", nullptr, REG_OPTION_VOLATILE);
    // Made without the volatile option, but below a volatile key: it must stay out of the file as
    // well, since its path could not be written without naming "Session".
    HKEY below = Create(key, "Below");
    DWORD one = 1;
    RegSetValueEx(below, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(below);
    RegCloseKey(key);
    // An ordinary key makes sure the file is written, so the search for "Session" looks at a file
    // with something in it.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Kept"));
    EXPECT_EQ(FileText().find("Session"), std::string::npos);
    zreg::ReloadRegistry();
    Open(HKEY_CURRENT_USER, "Software\\Session", KEY_READ, ERROR_FILE_NOT_FOUND);
    RegCloseKey(Open(HKEY_CURRENT_USER, "Software\\Kept", KEY_READ));
}

TEST_F(RegistryFixture, DefaultValuesOfSubkeys) {
    const char* server = "/opt/zelk/ZelkControl.so";
    // Makes the whole path and sets the default value of its last key. The length passed is 0, and
    // the full text is stored all the same.
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "CLSID\\{9F3B6A23}\\InProcServer32", REG_SZ, server, 0), ERROR_SUCCESS);
    char buffer[260];
    LONG size = sizeof buffer;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{9F3B6A23}\\InProcServer32", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, server);
    // Here the size is in bytes and includes the zero: 24 characters give 25.
    EXPECT_EQ(size, static_cast<LONG>(std::strlen(server) + 1));
    size = 4;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{9F3B6A23}\\InProcServer32", buffer, &size), ERROR_MORE_DATA);
    size = sizeof buffer;
    // This key came into being as a step on the way to InProcServer32. A key with no default value
    // reads as an empty text with success, whereas a key that does not exist is an error.
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{9F3B6A23}", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "");  // a key without a default value
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{missing}", buffer, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFixture, ManyThreadsWritingLoseNothing) {
    std::vector<std::thread> threads;
    // Each thread has its own key and handle, but all 160 writes go through one registry and one
    // file. Results of single calls are not looked at; a lost write shows in the counts below.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::string path = "Software\\Threads\\T" + std::to_string(t);
            HKEY key = nullptr;
            RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            for (DWORD i = 0; i < 40; ++i) {
                std::string name = "v" + std::to_string(i);
                RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
            }
            RegCloseKey(key);
        });
    }
    for (auto& t : threads) t.join();
    // Makes the counts come from the file and not from the memory the threads shared.
    zreg::ReloadRegistry();
    for (int t = 0; t < 4; ++t) {
        std::string path = "Software\\Threads\\T" + std::to_string(t);
        HKEY key = Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ);
        EXPECT_EQ(ValueNames(key).size(), 40u) << path;
        RegCloseKey(key);
    }
}

// Processes that write one registry file at once (two players starting, or
// the authoring program and a player) each keep every write they were
// answered success for: each change is made to the file as the others left
// it, not to a copy read before their writes.
TEST_F(RegistryFixture, ProcessesWritingOneFileAtOnceLoseNothing) {
    constexpr int kProcesses = 4, kValues = 60;
    // A starting gate: each child blocks in read until the last write end of the pipe is closed,
    // and the parent closes its own once all children exist.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherits a write end too. If it kept it open, its own read would not see
            // the end of the pipe, and it would wait for itself.
            close(go[1]);
            char start;
            if (read(go[0], &start, 1) < 0) _exit(3);  // all start together when the pipe closes
            HKEY key = nullptr;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Processes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                               nullptr) != ERROR_SUCCESS)
                _exit(2);
            for (DWORD i = 0; i < kValues; ++i) {
                const std::string name = "p" + std::to_string(p) + "v" + std::to_string(i);
                if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) !=
                    ERROR_SUCCESS)
                    _exit(1);
            }
            // Leaves at once. A return would carry the child on into the parent's part of the test
            // and the fixture's cleanup, which removes the registry the others still use.
            _exit(0);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write answered success";
    }
    zreg::ReloadRegistry();
    HKEY key = Open(HKEY_CURRENT_USER, "Software\\Processes", KEY_READ);
    const std::vector<std::string> names = ValueNames(key);
    // Four processes with 60 values each make 240. Every name contains its process number, so no
    // write can hide another.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kProcesses * kValues));
    for (int p = 0; p < kProcesses; ++p) {
        const std::string last = "p" + std::to_string(p) + "v" + std::to_string(kValues - 1);
        DWORD type;
        Bytes data;
        EXPECT_EQ(Query(key, last.c_str(), type, data), ERROR_SUCCESS) << last;
    }
    RegCloseKey(key);
}

TEST(RegistryFile, DefaultLocationFollowsTheEnvironment) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv noFile("ZELK_REGISTRY_FILE", "");
    {
        // With this variable set, the file belongs in the zelk folder below it, and the first key
        // created makes both folder and file.
        zelktest::ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().string());
        EXPECT_EQ(zreg::RegistryFilePath(), dir.Path().string() + "/zelk/registry.txt");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Here", &key), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "zelk" / "registry.txt"));
    }
    {
        zelktest::ScopedEnv xdg("XDG_CONFIG_HOME", "");
        // The second choice is .config below the home folder. Just the path is asked for here;
        // nothing is written.
        zelktest::ScopedEnv home("HOME", dir.Path().string());
        EXPECT_EQ(zreg::RegistryFilePath(), dir.Path().string() + "/.config/zelk/registry.txt");
    }
}

TEST_F(RegistryFixture, UnwritableFileIsReported) {
    zelktest::ScopedEnv file("ZELK_REGISTRY_FILE", (Folder() / "missing-folder-is-made" / "r.txt").string());
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\A", &key), ERROR_SUCCESS);  // folders are made
    RegCloseKey(key);
    std::filesystem::create_directory(Folder() / "blocked");
    // A new file cannot take the place of a folder, so the save must fail, whatever rights the
    // test runs with.
    std::filesystem::create_directory(Folder() / "blocked" / "r.txt");  // a folder where the file should be
    zelktest::ScopedEnv blocked("ZELK_REGISTRY_FILE", (Folder() / "blocked" / "r.txt").string());
    EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\B", &key), ERROR_CANTWRITE);
    // A create that could not be saved gives no handle, so there is none to close.
    EXPECT_EQ(key, nullptr);
}

// The file is named by the environment in the machine's UTF-8: a folder
// name beyond ASCII (a user's home) is the folder written, and read again.
TEST_F(RegistryFixture, AFileInAFolderNamedBeyondAsciiIsWrittenAndReadThere) {
    // The bytes C3 BC are one letter in UTF-8, a u with two dots. Taken as two separate characters
    // they would name another folder.
    const std::filesystem::path folder = Folder() / std::string("B\xC3\xBChne");
    zelktest::ScopedEnv file("ZELK_REGISTRY_FILE", (folder / "r.txt").string());
    // Drops what was read from the fixture's own file before working with the new one.
    zreg::ReloadRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\A", &key), ERROR_SUCCESS);
    const DWORD written = 7;
    EXPECT_EQ(RegSetValueEx(key, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), sizeof written),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "r.txt"));
    zreg::ReloadRegistry();
    DWORD read = 0, size = sizeof read;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\A", &key), ERROR_SUCCESS);
    // The type may be left out with null when the caller does not need it.
    EXPECT_EQ(RegQueryValueEx(key, "n", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(read, written);
}

namespace {

// Every name comparison the process makes, counted: reading a registry must
// not compare each value's name with all the others'.
std::atomic<long long> gNameComparisons{0};

// Sets a DWORD value; the call's answer.
LSTATUS SetNumber(HKEY key, const char* name, DWORD number) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

}  // namespace

// Stands outside the namespace so that the registry's calls reach this function and are counted.
// Both characters are folded to lower case until they differ or both texts end: "Value" against
// "VALUE 99999" meets a zero and a space and gives -32.
int _stricmp(const char* a, const char* b) {
    ++gNameComparisons;
    for (;; ++a, ++b) {
        // The cast to unsigned char is needed because tolower takes no negative values other than
        // EOF, and a plain char above 127 may be negative.
        const int ca = std::tolower(static_cast<unsigned char>(*a)), cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

TEST_F(RegistryFixture, LinesAndSectionsThatDoNotParseAreWrittenBackAsTheyWere) {
    const std::string damagedSection =
        "[HKEY_CURRENT_USER\\Software\\Bro%zzken]\r\n"
        "\"Width\"=dword:00000280\r\n"
        "\"Height\"=dword:000001e0\r\n";
    const std::string badLine = "\"Half\"=sz:\"no end";
    const std::string text =
        "ZELK REGISTRY 1\n\"Orphan\"=dword:00000009\n[HKEY_CURRENT_USER\\Software\\Good]\n"
        "\"Kept\"=dword:0000002a\n" +
        badLine + "\n\n" + damagedSection + "\n[HKEY_CURRENT_USER\\Software\\Good\\After]\n" +
        "\"Also\"=dword:00000001\n";
    ASSERT_TRUE(zelktest::WriteFile(File(), text));
    zreg::ReloadRegistry();
    // The five are "Orphan", which has no section, the text without an end quote, and the bad
    // section line with its two values, which have no key to go to.
    EXPECT_NE(zreg::RegistryProblem().find("5 lines of " + File() + " could not be read"), std::string::npos)
        << zreg::RegistryProblem();

    // A change writes the file again: what did not parse is still there.
    HKEY good = Open(HKEY_CURRENT_USER, "Software\\Good");
    ASSERT_EQ(SetNumber(good, "Added", 7), ERROR_SUCCESS);
    RegCloseKey(good);
    const std::string written = FileText();
    EXPECT_NE(written.find(damagedSection), std::string::npos) << written;
    // A new value goes after the section's other values and before the lines that could not be
    // read, which end the section.
    EXPECT_NE(written.find("\"Kept\"=dword:0000002a\n\"Added\"=dword:00000007\n" + badLine + "\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("\"Also\"=dword:00000001"), std::string::npos) << written;

    // And again after another read: nothing doubles, nothing goes.
    zreg::ReloadRegistry();
    good = Open(HKEY_CURRENT_USER, "Software\\Good");
    ASSERT_EQ(SetNumber(good, "Added", 8), ERROR_SUCCESS);
    RegCloseKey(good);
    const std::string again = FileText();
    EXPECT_EQ(again.find(damagedSection), written.find(damagedSection));
    EXPECT_EQ(again.find(damagedSection, again.find(damagedSection) + 1), std::string::npos);
    // Changing 7 to 8 keeps the eight digits, so the size can differ only if a line was doubled or
    // dropped.
    EXPECT_EQ(again.size(), written.size());
    // A line of no section stays of none: no key gains it.
    HKEY after = Open(HKEY_CURRENT_USER, "Software\\Good\\After", KEY_READ);
    EXPECT_EQ(ValueNames(after), std::vector<std::string>{"Also"});
    RegCloseKey(after);
    EXPECT_NE(again.find("\"Orphan\"=dword:00000009\n"), std::string::npos);
}

TEST_F(RegistryFixture, AFileItDoesNotWriteOverIsLeftAsItIsAndSaysWhy) {
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    };
    // The first text has zero bytes inside, hence the explicit length: 8 bytes of signature, 4
    // more, and 13 characters make 25. The last has a header with version 2 and, beside an
    // ordinary dword, a value of a type this registry does not know.
    const Case cases[] = {
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR and more", 25), "is not a registry file"},
        {"a text file", "[section]\nkey=value\n", "is not a registry file"},
        {"a newer version",
         "ZELK REGISTRY 2\n[HKEY_CURRENT_USER\\Software\\Newer]\n\"Mode\"=dword:00000003\n"
         "\"Shape\"=vec3:1,2,3\n",
         "another version of the registry (2)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(zelktest::WriteFile(File(), c.text));
        zreg::ReloadRegistry();
        HKEY key = nullptr;
        // The key is made in memory although the save is refused. The same call again finds it
        // there, has nothing new to save, and so succeeds and gives the handle.
        EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Mine", &key), ERROR_CANTWRITE) << c.what;
        EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Mine", &key), ERROR_SUCCESS)
            << c.what << ": kept in memory";
        EXPECT_EQ(SetNumber(key, "Count", 3), ERROR_CANTWRITE) << c.what;
        EXPECT_EQ(FileText(), c.text) << c.what;
        EXPECT_NE(zreg::RegistryProblem().find(c.why), std::string::npos) << c.what << ": " << zreg::RegistryProblem();
        DWORD type = 0;
        Bytes data;
        EXPECT_EQ(Query(key, "Count", type, data), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(data, Bytes({3, 0, 0, 0})) << c.what;

        // Once the file is gone, what was kept is written.
        std::filesystem::remove(File());
        // This write carries the key and its value together, and with a file that can be written
        // the problem text goes back to empty.
        EXPECT_EQ(SetNumber(key, "Count", 4), ERROR_SUCCESS) << c.what;
        EXPECT_NE(FileText().find("\"Count\"=dword:00000004"), std::string::npos) << c.what;
        EXPECT_EQ(zreg::RegistryProblem(), "") << c.what;
        RegCloseKey(key);
    }
    // A file with nothing in it yet is written over.
    ASSERT_TRUE(zelktest::WriteFile(File(), "\n\r\n"));
    zreg::ReloadRegistry();
    HKEY fresh = Create(HKEY_CURRENT_USER, "Software\\Fresh");
    RegCloseKey(fresh);
    EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\Fresh]"), std::string::npos);

    // The newer file's values were read all the same.
    ASSERT_TRUE(zelktest::WriteFile(File(), cases[2].text));
    zreg::ReloadRegistry();
    HKEY newer = Open(HKEY_CURRENT_USER, "Software\\Newer", KEY_READ);
    EXPECT_EQ(ValueNames(newer), std::vector<std::string>{"Mode"});
    RegCloseKey(newer);
}

TEST_F(RegistryFixture, AWriteThatFailsSaysWhyAndTheChangeIsWrittenWithTheNext) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Full");
    ASSERT_EQ(SetNumber(key, "Before", 1), ERROR_SUCCESS);
    const std::string before = FileText();
    // A write past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the registry can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit full = old;
    // Eight bytes more than the file has now are too few for the new line, which takes 24.
    // Lowering the soft limit alone lets the test raise it again afterwards.
    full.rlim_cur = before.size() + 8;  // the disk fills up
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const LSTATUS status = SetNumber(key, "During", 2);
    const std::string problem = zreg::RegistryProblem();
    // The limit applies to every file this process writes, so it is lifted before the checks,
    // which may have something to print.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(status, ERROR_CANTWRITE);
    EXPECT_NE(problem.find("cannot write " + File()), std::string::npos) << problem;
    // The failed save must leave the old file whole, neither cut short nor partly replaced.
    EXPECT_EQ(FileText(), before);

    // The value refused before was kept in memory, so this save has to bring both "During" and
    // "After" to the file.
    ASSERT_EQ(SetNumber(key, "After", 3), ERROR_SUCCESS);
    EXPECT_NE(FileText().find("\"During\"=dword:00000002"), std::string::npos);
    EXPECT_EQ(zreg::RegistryProblem(), "");
    RegCloseKey(key);
}

TEST_F(RegistryFixture, AHundredThousandValuesAreReadWithoutComparingEachWithAllOthers) {
    constexpr int kValues = 100000;
    constexpr int kKeys = 2000;
    std::string text = "ZELK REGISTRY 1\n[HKEY_CURRENT_USER\\Software\\Many]\n";
    for (int i = 0; i < kValues; ++i) text += "\"Value " + std::to_string(i) + "\"=dword:00000001\n";
    for (int i = 0; i < kKeys; ++i) text += "[HKEY_CURRENT_USER\\Software\\Many\\Key " + std::to_string(i) + "]\n";
    ASSERT_TRUE(zelktest::WriteFile(File(), text));
    zreg::ReloadRegistry();

    // Set to zero right before the open, so that comparisons made by earlier tests in this process
    // do not count.
    gNameComparisons = 0;
    HKEY many = Open(HKEY_CURRENT_USER, "Software\\Many", KEY_READ);
    DWORD values = 0, subkeys = 0;
    ASSERT_EQ(RegQueryInfoKey(many, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, static_cast<DWORD>(kValues));
    EXPECT_EQ(subkeys, static_cast<DWORD>(kKeys));
    DWORD type = 0;
    Bytes data;
    // The last value of all, asked for in another case: a quick way to find names must still
    // ignore case.
    EXPECT_EQ(Query(many, "VALUE 99999", type, data), ERROR_SUCCESS);
    RegCloseKey(many);
    // The count sees the registry's comparisons; a read that compared each
    // new name with those before made billions of them.
    EXPECT_GT(gNameComparisons.load(), 0);
    // Forty comparisons for each of the 102,000 names allow 4,080,000. Comparing every value name
    // with all before it would take about 5 billion.
    EXPECT_LT(gNameComparisons.load(), 40LL * (kValues + kKeys));
}

// A value under a key thousands deep: the file holds that key's path once,
// not once for every key on the way down, and reads back the same tree.
TEST_F(RegistryFixture, ADeepKeyIsWrittenOnceWithItsPathNotOnceForEveryKeyAbove) {
    constexpr int kDepth = 5000;
    constexpr int kMiddle = 2500;
    std::string deep, middle, branch;
    // Builds "d\d\d..." of 5,000 levels, 9,999 characters long. The middle path is its first 2,500
    // levels, and the branch leaves it after the tenth with a key "e".
    for (int i = 0; i < kDepth; ++i) {
        deep += i ? "\\d" : "d";
        if (i + 1 == kMiddle) middle = deep;
        if (i + 1 == 10) branch = deep + "\\e";
    }
    HKEY key = Create(HKEY_CURRENT_USER, deep.c_str());
    ASSERT_EQ(RegSetValueEx(key, "Deep", 0, REG_SZ, reinterpret_cast<const BYTE*>("end"), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, middle.c_str());
    ASSERT_EQ(SetNumber(key, "Mid", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(Create(HKEY_CURRENT_USER, branch.c_str()));  // a key with nothing in it is kept all the same
    // Its one subkey is volatile and does not reach the file, so "Quiet" needs a section of its
    // own; no path of a deeper key would bring it back.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Quiet"));
    RegCloseKey(Create(HKEY_CURRENT_USER, "Quiet\\Gone", nullptr, REG_OPTION_VOLATILE));

    // Exactly the sections that say something; the keys above them are
    // made again from their paths.
    const std::string hive = "HKEY_CURRENT_USER\\";
    // A key comes before the keys below it, and subkeys come in sorted order. So the middle key
    // precedes the deepest, "e" follows the whole chain of "d" keys beside it, and "Quiet" is
    // last.
    const std::string expected = "ZELK REGISTRY 1\n\n[" + hive + middle + "]\n\"Mid\"=dword:00000001\n\n[" + hive +
                                 deep + "]\n\"Deep\"=sz:\"end\"\n\n[" + hive + branch + "]\n\n[" + hive + "Quiet]\n";
    const std::string file = FileText();
    EXPECT_EQ(file.size(), expected.size());
    // Compared inside EXPECT_TRUE with a short excerpt, because EXPECT_EQ would print two texts of
    // more than 15,000 characters on a mismatch.
    EXPECT_TRUE(file == expected) << file.substr(0, 400);

    zreg::ReloadRegistry();
    DWORD type = 0;
    Bytes data;
    key = Open(HKEY_CURRENT_USER, deep.c_str(), KEY_READ);
    EXPECT_EQ(Query(key, "Deep", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Z("end"));
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Deep"});
    RegCloseKey(key);
    key = Open(HKEY_CURRENT_USER, middle.c_str(), KEY_READ);
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Mid"});
    EXPECT_EQ(SubkeyNames(key), std::vector<std::string>{"d"});
    RegCloseKey(key);
    // Cutting the two characters "\e" off the branch gives the tenth key, where the two paths
    // part.
    key = Open(HKEY_CURRENT_USER, branch.substr(0, branch.size() - 2).c_str(), KEY_READ);
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{});
    RegCloseKey(key);
    key = Open(HKEY_CURRENT_USER, "Quiet", KEY_READ);
    EXPECT_EQ(SubkeyNames(key), std::vector<std::string>{});
    RegCloseKey(key);
    // A hive can be passed as a handle directly, with no open before and no close after.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), (std::vector<std::string>{"d", "Quiet"}));

    // Written again from what was read, the file is the same to the byte.
    key = Open(HKEY_CURRENT_USER, "Quiet");
    // A flush writes the file with nothing changed, so any difference comes from reading and
    // writing alone.
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(FileText() == expected);
}

namespace {

// Runs `body` in a child process with a registry state of its own (the
// parent's memory forgotten, as in a process just started); its answer is
// the child's exit status.
template <typename Body>
pid_t Spawn(Body body) {
    // Taken before the fork so that the child can compare. If the parent died before prctl took
    // effect, no signal would follow, but getppid() then gives another process and the child ends
    // with 4.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Never outlives the test, whatever becomes of it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(4);
        zreg::ReloadRegistry();
        // Uses _exit so that the child skips the rest of the test and the cleanup, which belong to
        // the parent.
        _exit(body());
    }
    return child;
}

// How the child ended: its exit status, or -signal when a signal ended it.
int Ending(pid_t child) {
    int status = 0;
    // A fork that failed passed its -1 on to here. The value -1000 lies apart from exit statuses,
    // 0 to 255, and from signals, such as -9 for SIGKILL.
    if (child <= 0 || waitpid(child, &status, 0) != child) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The names in the folder that start with `prefix`, other than those given.
std::vector<std::string> NamesStartingWith(const std::filesystem::path& folder, const std::string& prefix,
                                           const std::vector<std::string>& others = {}) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            std::find(others.begin(), others.end(), name) == others.end())
            names.push_back(name);
    }
    // A folder lists its entries in no fixed order, so they are sorted to compare with a written
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// True when the value exists, is a DWORD of 4 bytes and holds this number. It answers by its
// result and records no test failure, so child processes can use it as well.
bool HasNumber(HKEY key, const std::string& name, DWORD number) {
    DWORD type = 0;
    Bytes data;
    return Query(key, name.c_str(), type, data) == ERROR_SUCCESS && type == REG_DWORD && data.size() == 4 &&
           std::memcmp(data.data(), &number, 4) == 0;
}

}  // namespace

// A writer that cannot take its turn with the others (the lock file is a
// symbolic link, or the file system keeps no locks) would write over what
// they wrote meanwhile: its write is refused with the reason, nothing is
// written through the link, and what the file held stays. The change is
// kept in memory and written with the next write that takes its turn.
TEST_F(RegistryFixture, AWriteThatCannotTakeItsTurnIsRefusedAndLosesNothing) {
    constexpr int kWriters = 4, kValues = 50;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Turns");
    ASSERT_EQ(SetNumber(key, "Before", 1), ERROR_SUCCESS);
    const std::string before = FileText();
    const std::filesystem::path lock = File() + ".lock", elsewhere = Folder() / "elsewhere.txt",
                                nowhere = Folder() / "nowhere.txt";
    ASSERT_TRUE(zelktest::WriteFile(elsewhere.string(), "not a lock"));
    // One target exists and must keep its text; the other does not, and opening the link for
    // writing would create it. Each shows in its own way that the link was followed.
    for (const std::filesystem::path& target : {elsewhere, nowhere}) {
        SCOPED_TRACE("the lock file a link to " + target.string());
        // Removes the lock file left by the earlier write, or in the second round the link of the
        // first. Removing a link leaves its target alone.
        std::filesystem::remove(lock);
        std::filesystem::create_symlink(target, lock);
        std::vector<pid_t> writers;
        for (int p = 0; p < kWriters; ++p) {
            // The exit status says what went wrong: 3 the key did not open, 1 a write was not
            // refused, 2 the reason given was another one.
            writers.push_back(Spawn([p] {
                HKEY mine = nullptr;
                if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Turns", 0, KEY_ALL_ACCESS, &mine) != ERROR_SUCCESS)
                    return 3;
                for (DWORD i = 0; i < kValues; ++i) {
                    const std::string name = "p" + std::to_string(p) + "v" + std::to_string(i);
                    if (SetNumber(mine, name.c_str(), i) != ERROR_CANTWRITE) return 1;
                    if (zreg::RegistryProblem().find(".lock is a symbolic link") == std::string::npos) return 2;
                }
                return 0;
            }));
        }
        for (pid_t writer : writers) EXPECT_EQ(Ending(writer), 0) << "every write refused, with the reason";
        EXPECT_EQ(FileText(), before);
        EXPECT_EQ(zelktest::ReadFile(elsewhere.string()), "not a lock");
        EXPECT_FALSE(std::filesystem::exists(nowhere));
    }
    EXPECT_EQ(SetNumber(key, "Kept", 2), ERROR_CANTWRITE);
    EXPECT_NE(zreg::RegistryProblem().find(lock.string() + " is a symbolic link"), std::string::npos)
        << zreg::RegistryProblem();
    EXPECT_TRUE(HasNumber(key, "Kept", 2)) << "kept in memory";
    // The parent's refused value is in its memory alone, as the file is still the one from before.
    EXPECT_EQ(FileText(), before);

    std::filesystem::remove(lock);
    ASSERT_EQ(SetNumber(key, "After", 3), ERROR_SUCCESS);
    EXPECT_EQ(zreg::RegistryProblem(), "");
    RegCloseKey(key);
    zreg::ReloadRegistry();
    HKEY again = Open(HKEY_CURRENT_USER, "Software\\Turns", KEY_READ);
    // The refused value comes ahead of "After": what was kept is made to the file first, then the
    // new change. None of the children's values is here, as their memory went with them.
    EXPECT_EQ(ValueNames(again), (std::vector<std::string>{"Before", "Kept", "After"}));
    RegCloseKey(again);
}

// Changes that could not be written yet are made to the file as another
// process left it, not written over it: each kind of change, then a write
// by another process, then the next write here.
TEST_F(RegistryFixture, ChangesKeptInMemoryAreWrittenIntoWhatAnotherProcessWroteMeanwhile) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kept");
    ASSERT_EQ(SetNumber(key, "Gone", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key, "Changed", 1), ERROR_SUCCESS);
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Kept\\Old"));
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Kept\\Cleared\\Below"));
    const std::filesystem::path lock = File() + ".lock";
    std::filesystem::remove(lock);
    // The target does not exist and must not be made. While this link is there, the six changes
    // below are refused one by one but stay in memory.
    std::filesystem::create_symlink(Folder() / "nowhere", lock);  // every write here refused
    EXPECT_EQ(SetNumber(key, "Changed", 2), ERROR_CANTWRITE);
    EXPECT_EQ(SetNumber(key, "During", 3), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteValue(key, "Gone"), ERROR_CANTWRITE);
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKey(key, "Made\\Deep", &made), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteKey(key, "Old"), ERROR_CANTWRITE);
    HKEY cleared = Open(key, "Cleared");
    // With a null subkey the call empties the key itself: "Below" goes and "Cleared" stays.
    EXPECT_EQ(RegDeleteTree(cleared, nullptr), ERROR_CANTWRITE);
    RegCloseKey(cleared);
    std::filesystem::remove(lock);

    // The child starts from the file, which still has "Gone", "Old" and "Changed" as 1, and adds
    // "Other". The link has been removed, so its write goes through.
    EXPECT_EQ(Ending(Spawn([] {
                  HKEY other = nullptr;
                  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_ALL_ACCESS, &other) != ERROR_SUCCESS)
                      return 2;
                  return SetNumber(other, "Other", 4) == ERROR_SUCCESS ? 0 : 1;
              })),
              0);
    EXPECT_TRUE(HasNumber(key, "Other", 4)) << "a read sees the other process's write and the changes kept";
    EXPECT_TRUE(HasNumber(key, "During", 3));

    ASSERT_EQ(SetNumber(key, "After", 5), ERROR_SUCCESS);
    RegCloseKey(key);
    zreg::ReloadRegistry();
    key = Open(HKEY_CURRENT_USER, "Software\\Kept", KEY_READ);
    // The order shows how the changes are joined. The file held Gone, Changed, Other; the kept
    // changes alter "Changed" in place, remove "Gone" and add "During", and then comes "After".
    // Writing the parent's memory over the file would have lost "Other".
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Changed", "Other", "During", "After"}));
    EXPECT_TRUE(HasNumber(key, "Changed", 2));
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"Cleared", "Made"}));
    HKEY deep = Open(key, "Made\\Deep", KEY_READ);
    RegCloseKey(deep);
    HKEY emptied = Open(key, "Cleared", KEY_READ);
    EXPECT_TRUE(SubkeyNames(emptied).empty());
    RegCloseKey(emptied);
    RegCloseKey(key);
}

// A writer killed while it writes leaves its temporary file beside the
// registry (named after it with the process and a count); the next write
// removes every such file, and nothing else.
TEST_F(RegistryFixture, TemporariesOfWritersKilledMidWriteGoAtTheNextWrite) {
    constexpr int kKilled = 5;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Killed");
    ASSERT_EQ(SetNumber(key, "Before", 1), ERROR_SUCCESS);
    // Names close to those of the temporaries, but each breaks the pattern of two numbers and a
    // final "~": a word, a letter in place of either number, or something after the "~".
    const std::vector<std::string> users = {"registry.txt.notes~", "registry.txt.12.x~", "registry.txt.A.1~",
                                            "registry.txt.1.2~.txt"};
    for (const std::string& name : users) ASSERT_TRUE(zelktest::WriteFile((Folder() / name).string(), "mine"));
    for (int k = 0; k < kKilled; ++k) {
        const pid_t writer = Spawn([k] {
            // Set in the child alone, whose memory is its own since the fork. The step "written"
            // comes when the new file is complete but has not yet replaced the registry.
            zsys::FileReplacement::SetStepHook([](const char* step) {
                if (std::strcmp(step, "written") == 0) raise(SIGKILL);
            });
            HKEY mine = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Killed", 0, KEY_ALL_ACCESS, &mine) != ERROR_SUCCESS)
                return 2;
            SetNumber(mine, ("Killed" + std::to_string(k)).c_str(), 1);
            return 0;
        });
        // An exit status of 0 would mean that the hook was not reached and the write went through.
        ASSERT_EQ(Ending(writer), -SIGKILL);
    }
    const std::vector<std::string> keep = {"registry.txt", "registry.txt.lock"};
    std::vector<std::string> expectedUsers = users;
    std::sort(expectedUsers.begin(), expectedUsers.end());
    // Each killed writer's temporary went with the next one's write; the
    // last one's is there.
    const std::vector<std::string> left = NamesStartingWith(Folder(), "registry.txt", users);
    // Three names: the registry, its lock file, and the one temporary that no later write has
    // removed yet. Five would have piled up if writers did not clear them.
    ASSERT_EQ(left.size(), keep.size() + 1) << ::testing::PrintToString(left);

    ASSERT_EQ(SetNumber(key, "After", 2), ERROR_SUCCESS);
    EXPECT_EQ(NamesStartingWith(Folder(), "registry.txt", users), keep);
    EXPECT_EQ(NamesStartingWith(Folder(), "registry.txt", keep), expectedUsers) << "the user's own files stay";
    RegCloseKey(key);
    zreg::ReloadRegistry();
    key = Open(HKEY_CURRENT_USER, "Software\\Killed", KEY_READ);
    // No value of a killed writer is here, as each died before its file took the registry's place.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Before", "After"}));
    RegCloseKey(key);
}

namespace {

// The write a writer is at, and the one it is killed at (none: -1).
int g_write = 0;
// Plain globals because the step hook captures nothing. After the fork each process has its own
// copy, so setting them in one writer does not touch the others.
int g_killedAtWrite = -1;

// What the processes of a run tell each other, in memory they share.
struct SharedRun {
    static constexpr int kMaxWriters = 8;
    // Holds the number of the last answered write plus one, so with no refusals the values 0 to
    // answered - 1 must be in the file.
    std::atomic<int> answered[kMaxWriters];  // writes answered success, by writer
    std::atomic<int> refused;                // writes answered anything else
    std::atomic<int> reads;
    std::atomic<int> missing;  // reads that did not find the key, or found a problem
    std::atomic<bool> stop;
};

}  // namespace

// Eight writers of 500 values each beside four readers, two writers killed
// part way (one at a moment of its write, one at any moment): every write
// answered success is in the file, no read finds a key missing or reports
// a problem, and no temporary is left once the killed writers' leftovers
// have met the next write.
TEST(RegistryFile, WritersAndReadersAtOnceLoseNothingThroughKills) {
    constexpr int kWriters = 8, kValues = 500, kReaders = 4;
    static_assert(kWriters <= SharedRun::kMaxWriters);
    // What is at stake is what the processes see of each other's writes,
    // not the disk: on a memory file system, where there is one, the syncs
    // of 4,000 writes take no time.
    std::unique_ptr<zelktest::ScopedEnv> inMemory;
    // The variable is needed just while PrivateRegistry makes its folder; the reset after that
    // gives the old setting back.
    if (std::filesystem::is_directory("/dev/shm"))
        inMemory = std::make_unique<zelktest::ScopedEnv>("TMPDIR", "/dev/shm");
    zelktest::PrivateRegistry registry;
    inMemory.reset();
    const std::filesystem::path folder = registry.Folder();
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Busy");
    ASSERT_EQ(SetNumber(key, "Seed", 7), ERROR_SUCCESS);
    // Mapped as shared before the first fork, so that parent and children see the same counters at
    // the same address. Ordinary memory would be copied for each child.
    void* memory = mmap(nullptr, sizeof(SharedRun), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // The braces set the counters and the stop flag to zero, which the readers rely on from their
    // first turn.
    auto* run = new (memory) SharedRun{};

    std::vector<pid_t> readers, writers;
    for (int r = 0; r < kReaders; ++r) {
        // "Seed" is written once before the readers start and not touched again, so a read without
        // it, or with a problem reported, has met a file in an unfinished state.
        readers.push_back(Spawn([run] {
            while (!run->stop) {
                HKEY busy = nullptr;
                const bool found =
                    RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Busy", 0, KEY_READ, &busy) == ERROR_SUCCESS &&
                    HasNumber(busy, "Seed", 7) && zreg::RegistryProblem().empty();
                if (busy) RegCloseKey(busy);
                if (!found) ++run->missing;
                ++run->reads;
            }
            return 0;
        }));
    }
    for (int p = 0; p < kWriters; ++p) {
        writers.push_back(Spawn([run, p] {
            // The last writer is killed in the middle of a write, once its
            // new file is written and before it takes the registry's place.
            if (p == kWriters - 1) {
                // 500 / 5 is 100: the values 0 to 99 are written normally, and the process dies
                // during the write of value 100.
                g_killedAtWrite = kValues / 5;
                zsys::FileReplacement::SetStepHook([](const char* step) {
                    if (g_write >= g_killedAtWrite && std::strcmp(step, "written") == 0) raise(SIGKILL);
                });
            }
            HKEY busy = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Busy", 0, KEY_ALL_ACCESS, &busy) != ERROR_SUCCESS) return 2;
            for (int i = 0; i < kValues; ++i) {
                // Set before the write starts, as the hook reads it while SetNumber is still
                // running.
                g_write = i;
                const std::string name = "p" + std::to_string(p) + "v" + std::to_string(i);
                if (SetNumber(busy, name.c_str(), static_cast<DWORD>(i)) == ERROR_SUCCESS)
                    run->answered[p] = i + 1;
                else
                    ++run->refused;
            }
            return 0;
        }));
    }
    // The writer before it is killed at whatever it is doing once half of
    // its values are written.
    const int victim = kWriters - 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waits until the victim has 250 answers. A refused write or 120 seconds end the wait as well,
    // so that a stuck writer cannot hang the test here.
    while (run->answered[victim] < kValues / 2 && run->refused == 0 && std::chrono::steady_clock::now() < deadline)
        usleep(200);
    kill(writers[victim], SIGKILL);
    // Writers 6 and 7 must have ended by SIGKILL, the other six with status 0. Waiting for all of
    // them before stop is set keeps the readers busy as long as anyone writes.
    for (int p = 0; p < kWriters; ++p) EXPECT_EQ(Ending(writers[p]), p >= kWriters - 2 ? -SIGKILL : 0) << p;
    run->stop = true;
    for (pid_t reader : readers) EXPECT_EQ(Ending(reader), 0);
    EXPECT_EQ(run->refused, 0);
    EXPECT_EQ(run->missing, 0) << "of " << run->reads << " reads";
    EXPECT_GT(run->reads, 0);

    // No writer is left, so the clearing of the killed writers' temporaries falls to this write at
    // the latest.
    ASSERT_EQ(SetNumber(key, "Last", 1), ERROR_SUCCESS);
    EXPECT_EQ(NamesStartingWith(folder, "registry.txt"),
              (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
    RegCloseKey(key);
    zreg::ReloadRegistry();
    key = Open(HKEY_CURRENT_USER, "Software\\Busy", KEY_READ);
    for (int p = 0; p < kWriters; ++p) {
        // For the two killed writers this is the count at the moment they died. A value saved but
        // not yet counted may be in the file too; that is no loss and is not checked.
        const int answered = run->answered[p];
        if (p < kWriters - 2) {
            EXPECT_EQ(answered, kValues) << p;
        }
        int lost = 0;
        for (int i = 0; i < answered; ++i)
            if (!HasNumber(key, "p" + std::to_string(p) + "v" + std::to_string(i), static_cast<DWORD>(i))) ++lost;
        EXPECT_EQ(lost, 0) << "writer " << p << " of " << answered << " answered writes";
    }
    RegCloseKey(key);
    // Comes last because the loop above still reads the counters through this memory.
    munmap(memory, sizeof(SharedRun));
}
