// Version blocks read from module files without loading them, and their
// queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sys/errors.h"
#include "sys/module.h"
#include "win/windows.h"

namespace {

// Reads version blocks from files named by path and looks up values inside them. Block fetches the
// raw bytes in two steps, size first and then data, and Text turns one string query into a
// comparable value. VerQueryValue answers with pointers into the caller's block, so the vector
// must outlive each pointer taken from it. The remaining tests cover buffers that are too short,
// files that have no block, and damaged blocks or null arguments.
std::string ProgramPath() {
    char path[1024];
    EXPECT_GT(GetModuleFileName(nullptr, path, sizeof path), 0u);
    return path;
}

// The handle starts at 7 to show that the size call sets it to 0. A file without a version block
// gives an empty vector, which callers must test before querying it.
std::vector<std::uint8_t> Block(const std::string& file) {
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<std::uint8_t> b(size);
    if (size) {
        EXPECT_TRUE(GetFileVersionInfo(file.c_str(), 0, size, b.data()));
    }
    return b;
}

std::string Text(const std::vector<std::uint8_t>& block, const char* path) {
    void* p = nullptr;
    UINT n = 0;
    if (!VerQueryValue(block.data(), path, &p, &n)) return "<none>";
    EXPECT_GT(n, 0u);
    const char* s = static_cast<const char*>(p);
    EXPECT_EQ(s[n - 1], '\0') << path;
    return std::string(s, n - 1);
}

TEST(ResourceVersion, TheProgramsBlockAnswersItsQueries) {
    std::vector<std::uint8_t> block = Block(ProgramPath());
    ASSERT_FALSE(block.empty());
    void* p = nullptr;
    UINT n = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &p, &n));
    ASSERT_EQ(n, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    // Copied out because p points into a byte vector and need not be aligned for the struct.
    std::memcpy(&fixed, p, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwStrucVersion, VS_FFI_STRUCVERSION);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x000100E7u);  // 1, 231
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.dwFileOS, 4u);
    EXPECT_EQ(fixed.dwFileType, 1u);

    ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &p, &n));
    ASSERT_EQ(n, 4u);
    // The pair is language 0x0409, US English, and code page 0x04E4, which is 1252. Written as
    // eight hex digits they form the key 040904E4 used in the paths below.
    WORD pair[2];
    std::memcpy(pair, p, 4);
    EXPECT_EQ(pair[0], 0x0409);
    EXPECT_EQ(pair[1], 0x04E4);

    struct Case {
        const char* path;
        const char* text;
    };
    // A path matches whole keys: StringFile is a mere prefix of StringFileInfo and finds nothing.
    // Forward slashes separate keys as well as backslashes do.
    const Case cases[] = {
        {"\\StringFileInfo\\040904E4\\MIMEType", "application/x-zelk"},
        {"\\StringFileInfo\\040904e4\\mimetype", "application/x-zelk"},  // keys without regard to case
        {"/StringFileInfo/040904E4/FileDescription", "Resource tests"},
        {"\\StringFileInfo\\040904E4\\Missing", "<none>"},
        {"\\StringFileInfo\\040704E4\\MIMEType", "<none>"},
        {"\\StringFileInfo\\040904E4", "<none>"},  // a block holds no value
        {"\\StringFile", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(block, c.path), c.text) << c.path;
}

TEST(ResourceVersion, AShortBufferTakesTheStartOfTheBlock) {
    std::vector<std::uint8_t> whole = Block(ProgramPath());
    ASSERT_GT(whole.size(), 8u);
    // The filler EE shows where writing stops: with a size of 6, bytes 0 to 5 match the whole
    // block and byte 6 keeps its filler. Truncation still counts as success.
    std::vector<std::uint8_t> part(8, 0xEE);
    EXPECT_TRUE(GetFileVersionInfo(ProgramPath().c_str(), 0, 6, part.data()));
    EXPECT_EQ(std::memcmp(part.data(), whole.data(), 6), 0);
    EXPECT_EQ(part[6], 0xEE);
    EXPECT_FALSE(GetFileVersionInfo(ProgramPath().c_str(), 0, 0, part.data()));
    EXPECT_FALSE(GetFileVersionInfo(ProgramPath().c_str(), 0, 8, nullptr));
}

TEST(ResourceVersion, FilesWithoutABlockAnswerZeroWithTheReason) {
    struct Case {
        const char* what;
        std::string file;
        DWORD error;
    };
    char winPath[1024];
    // The address of VerQueryValueA leads to the library that contains it, which serves as a real
    // module file without resources.
    HMODULE win = zsys::ModuleFromAddress(reinterpret_cast<const void*>(&VerQueryValueA));
    ASSERT_GT(GetModuleFileName(win, winPath, sizeof winPath), 0u);
    std::string text = testing::TempDir() + "not_a_module.txt";
    std::FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("plain text", f);
    std::fclose(f);
    const Case cases[] = {
        {"missing file", "/nowhere/NPQL.dll", ERROR_FILE_NOT_FOUND},
        {"library without resources", winPath, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"module with resources but no version", RESOURCE_MODULE_PATH, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"not a module", text, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"empty name", "", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared for each case, because two cases expect the same code and a leftover could hide
        // a call that set none.
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSize(c.file.c_str(), nullptr), 0u) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    std::remove(text.c_str());
}

TEST(ResourceVersion, MalformedBlocksAndArgumentsAreRefused) {
    // Both outputs start nonzero so that the checks below prove a failed query clears them.
    void* p = reinterpret_cast<void*>(1);
    UINT n = 5;
    const std::uint8_t junk[16] = {16, 0, 0, 0, 'X', 0};
    EXPECT_FALSE(VerQueryValue(junk, "\\", &p, &n));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0u);
    // A block whose length runs past its value.
    const std::uint8_t shortBlock[24] = {8, 0, 52, 0, 'V', 'S', '_', 'V'};
    // The first two words, low byte first, read 8 and 52: the block claims 8 bytes in total but a
    // value of 52, the size of VS_FIXEDFILEINFO.
    EXPECT_FALSE(VerQueryValue(shortBlock, "\\", &p, &n));
    EXPECT_FALSE(VerQueryValue(nullptr, "\\", &p, &n));
    EXPECT_FALSE(VerQueryValue(junk, nullptr, &p, &n));
}

}  // namespace
