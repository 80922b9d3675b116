/*
 * Checks the splitting, joining and comparing of paths, with both kinds of separator accepted.
 * Most tests run tables of inputs and expected parts, then try buffers just too small and just
 * large enough. Splitting and joining are held to be inverse: the parts keep their own colon,
 * separators and dot, so joining them restores the path. A part or result that does not fit must
 * give an error and an empty string, not a shortened one.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "sys/paths.h"

TEST(SysSplitPath, Parts) {
    struct Case {
        const char* path;
        const char *drive, *dir, *fname, *ext;
    };
    // The extension starts at the last dot of the file name, so "wood.tar.gz" gives "wood.tar" and
    // ".gz", while ".hidden" is all extension. The directory keeps its last separator, which is
    // how "folder/" ends up with no file name.
    const Case cases[] = {
        {"C:\\Zelk\\Plugins\\Reader.dll", "C:", "\\Zelk\\Plugins\\", "Reader", ".dll"},
        {"/opt/zelk/RenderEngines/Wy3D_GLR.so", "", "/opt/zelk/RenderEngines/", "Wy3D_GLR", ".so"},
        {"maps\\wood.tar.gz", "", "maps\\", "wood.tar", ".gz"},
        {"mixed/sep\\name", "", "mixed/sep\\", "name", ""},
        {"noext", "", "", "noext", ""},
        {"folder/", "", "folder/", "", ""},
        {".hidden", "", "", "", ".hidden"},
        {"", "", "", "", ""},
        {"d:name.txt", "d:", "", "name", ".txt"},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        ASSERT_EQ(_splitpath(c.path, drive, dir, fname, ext), 0) << c.path;
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char fname[_MAX_FNAME];
    // Null may be passed for each part the caller does not want.
    EXPECT_EQ(_splitpath("a/b/c.d", nullptr, nullptr, fname, nullptr), 0);
    EXPECT_STREQ(fname, "c");
}

TEST(SysSplitPath, RefusesPartsThatDoNotFit) {
    // The directory part is 302 characters: a slash, 300 letters and a slash. The buffers start as
    // "x" so that the checks for empty strings prove they were cleared.
    std::string longDir = "/" + std::string(300, 'd') + "/file.txt";
    char drive[_MAX_DRIVE] = "x", dir[_MAX_DIR] = "x", fname[_MAX_FNAME] = "x", ext[_MAX_EXT] = "x";
    EXPECT_EQ(_splitpath(longDir.c_str(), drive, dir, fname, ext), ERANGE);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(fname, "");
    EXPECT_STREQ(ext, "");
    char small[4];
    // "name" needs five bytes with its zero and is refused; "abc" needs exactly the four there
    // are.
    EXPECT_EQ(_splitpath_s("folder/name.ext", nullptr, 0, nullptr, 0, small, sizeof small, nullptr, 0), ERANGE);
    EXPECT_EQ(_splitpath_s("folder/abc.ext", nullptr, 0, nullptr, 0, small, sizeof small, nullptr, 0), 0);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(_splitpath(nullptr, drive, dir, fname, ext), EINVAL);
}

TEST(SysMakePath, JoinsWithSeparatorsAndDots) {
    struct Case {
        const char *drive, *dir, *fname, *ext, *expected;
    };
    // Colon, separator and dot are added only where the input lacks them. An added separator
    // follows the kind already in the directory: "\\Zelk" gets a backslash, "/opt/zelk" a slash.
    const Case cases[] = {
        {"C:", "\\Zelk", "Reader", "dll", "C:\\Zelk\\Reader.dll"},
        {"", "/opt/zelk/", "lib", ".so", "/opt/zelk/lib.so"},
        {nullptr, "/opt/zelk", "lib", nullptr, "/opt/zelk/lib"},
        {nullptr, nullptr, "name", "txt", "name.txt"},
        {"c", "dir\\", "f", "", "c:dir\\f"},
    };
    for (const Case& c : cases) {
        char path[_MAX_PATH];
        ASSERT_EQ(_makepath(path, c.drive, c.dir, c.fname, c.ext), 0);
        EXPECT_STREQ(path, c.expected);
    }
    // Split and make again give the same path back.
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT], path[_MAX_PATH];
    _splitpath("D:\\a\\b\\c.ext", drive, dir, fname, ext);
    _makepath(path, drive, dir, fname, ext);
    EXPECT_STREQ(path, "D:\\a\\b\\c.ext");
}

TEST(SysMakePath, RefusesTooLongResults) {
    // 200 letters, a separator, 100 letters and ".txt" make 305 characters, too many for the
    // buffer.
    std::string dir(200, 'd');
    std::string name(100, 'n');
    char path[_MAX_PATH] = "old";
    EXPECT_EQ(_makepath(path, nullptr, dir.c_str(), name.c_str(), "txt"), ERANGE);
    EXPECT_STREQ(path, "");
    char small[8];
    EXPECT_EQ(_makepath_s(small, sizeof small, nullptr, "ab", "cd", "ef"), ERANGE);  // 8 chars and the zero
    char exact[9];
    EXPECT_EQ(_makepath_s(exact, sizeof exact, nullptr, "ab", "cd", "ef"), 0);
    EXPECT_STREQ(exact, "ab/cd.ef");
}

TEST(SysCompare, CaseInsensitiveStringsAndPaths) {
    EXPECT_EQ(_stricmp("Wy3D_GLR.DLL", "wy3d_glr.dll"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    EXPECT_GT(_stricmp("abcd", "ABC"), 0);
    // "PluginDeclare" has 13 characters, so a limit of 14 also compares its ending zero with the
    // "X".
    EXPECT_EQ(_strnicmp("PluginDeclare", "plugindeclareX", 13), 0);
    EXPECT_NE(_strnicmp("PluginDeclare", "plugindeclareX", 14), 0);
    EXPECT_TRUE(zsys::PathsEqual("C:\\Zelk\\Plugins", "c:/zelk/plugins"));
    EXPECT_FALSE(zsys::PathsEqual("/a/b", "/a/bc"));
    // A writable array, since both conversions change the text in place.
    char text[] = "MiXeD";
    EXPECT_STREQ(_strlwr(text), "mixed");
    EXPECT_STREQ(_strupr(text), "MIXED");
}

TEST(SysPathHelpers, PartsAndFolders) {
    EXPECT_EQ(zsys::PathExtension("dir.x\\file.QSC"), ".QSC");
    // A dot in a folder name does not start an extension.
    EXPECT_EQ(zsys::PathExtension("dir.x/file"), "");
    EXPECT_EQ(zsys::PathFileName("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(zsys::PathFolder("a\\b/c.txt"), "a\\b/");
    EXPECT_EQ(zsys::JoinPath("a", "b"), "a/b");
    // An existing separator of either kind is kept and no second one is added.
    EXPECT_EQ(zsys::JoinPath("a\\", "b"), "a\\b");
    std::string program = zsys::ProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    EXPECT_FALSE(zsys::StartDirectory().empty());
}
