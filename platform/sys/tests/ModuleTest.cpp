/*
 * Checks how shared libraries are loaded and released, how their exports and names are looked up,
 * and how debug text is captured, all through Windows-style calls. The loader tests build paths to
 * a plugin in a folder fixed at compile time and call two functions it exports. Failures are
 * judged by the last error, so it is read straight after the call that should have set it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sys/debugout.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/module.h"
#include "sys/paths.h"

namespace {
// The build must define the macro as a string literal; the tests add the separator themselves.
const std::string kPluginDir = SYS_TEST_PLUGIN_DIR;
using AnswerFn = int (*)();
using TwiceFn = int (*)(int);
}  // namespace

TEST(SysLoader, LoadsByAnyOfTheOriginalNameFormsAndFindsExports) {
    const std::string names[] = {
        kPluginDir + "/SysTestPlugin.so",
        kPluginDir + "/SysTestPlugin.dll",   // the original name maps to ".so"
        kPluginDir + "\\systestplugin.DLL",  // either separator, any letter case
    };
    for (const std::string& name : names) {
        HMODULE m = LoadLibrary(name.c_str());
        ASSERT_NE(m, nullptr) << name << ": " << GetLastErrorText();
        auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(m, "SysTestAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        auto twice = reinterpret_cast<TwiceFn>(GetProcAddress(m, "SysTestTwice"));
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(twice(21), 42);
        EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
        // Must directly follow the failed lookup, before another call can change the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

        char path[MAX_PATH];
        // The returned length leaves out the terminating zero, so it equals strlen of the path.
        DWORD n = GetModuleFileName(m, path, MAX_PATH);
        EXPECT_EQ(n, std::strlen(path));
        // The spelling on disk comes back, even for the pass that asked for "systestplugin.DLL".
        EXPECT_EQ(zsys::PathFileName(path), "SysTestPlugin.so");
        EXPECT_EQ(GetModuleHandle("SysTestPlugin.dll"), m);
        // Each pass has to give its handle back. One left open would keep the plugin loaded, and
        // the null check after the loop would fail.
        EXPECT_TRUE(FreeLibrary(m));
    }
    EXPECT_EQ(GetModuleHandle("SysTestPlugin.dll"), nullptr);  // unloaded again
}

TEST(SysLoader, MissingLibraryGivesNullAndAMessage) {
    struct Case {
        std::string name;
    };
    for (const Case& c : {Case{kPluginDir + "/Missing.dll"}, Case{"NoSuchLibraryAnywhere.dll"}}) {
        // Cleared so that an error left by the earlier pass cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_GT(std::strlen(GetLastErrorText()), 0u);
    }
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(SysLoader, NotALibraryIsRefused) {
    // The file exists and has the right extension, so only its content can make the load fail.
    std::string bogus = std::string(::testing::TempDir()) + "/NotALibrary.so";
    {
        FILE* f = std::fopen(bogus.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not an ELF file", f);
        std::fclose(f);
    }
    EXPECT_EQ(LoadLibrary(bogus.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_GT(std::strlen(GetLastErrorText()), 0u);
    std::remove(bogus.c_str());
}

TEST(SysModules, ProgramPathAndOwnModule) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(zsys::PathFileName(path), "ZelkSysTests");
    EXPECT_EQ(zsys::ProgramFolder(), zsys::PathFolder(path));
    // Too small a buffer is refused whole, never cut.
    char small[8] = "keep";
    // The file name alone has 12 characters and cannot fit in 8 bytes. The buffer starts as "keep"
    // so that the empty result shows it was cleared.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(small, "");

    // The library that holds a function names itself.
    HMODULE sys = zsys::ModuleFromAddress(reinterpret_cast<const void*>(&GetLastError));
    ASSERT_NE(sys, nullptr);
    n = GetModuleFileName(sys, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(zsys::PathFileName(path), "libZelkSys.so");
    EXPECT_EQ(GetModuleHandle("libZelkSys.so"), sys);
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandle("NotLoaded.dll"), nullptr);
}

TEST(SysDebugOutput, CapturedInOrderAndNested) {
    zsys::DebugOutputCapture outer;
    OutputDebugString("No convergence in IK");
    {
        zsys::DebugOutputCapture inner;
        OutputDebugStringA("Audio Error\n");
        // The inner capture takes this text alone; the outer one never receives it, as its joined
        // text below shows.
        EXPECT_EQ(inner.Texts(), std::vector<std::string>{"Audio Error\n"});
    }
    // A null text still counts as an entry, which is why the outer capture holds three entries but
    // only two visible strings.
    OutputDebugString(nullptr);
    OutputDebugString("NO_AUDIO_HARDWARE\n");
    EXPECT_EQ(outer.Text(), "No convergence in IKNO_AUDIO_HARDWARE\n");
    EXPECT_EQ(outer.Texts().size(), 3u);
    outer.Clear();
    EXPECT_TRUE(outer.Texts().empty());
}
