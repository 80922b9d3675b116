#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sys/errors.h"
#include "sys/files.h"
#include "sys/regularfile.h"
#include "sys/sync.h"
#include "zelktest/NoWait.h"
#include "zelktest/TestSupport.h"
#include "SysTestFiles.h"

using systest::Touch;

namespace {

std::vector<std::string> Walk(const std::string& pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    do names.emplace_back(data.cFileName);
    while (FindNextFile(h, &data));
    if (error) *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

class SysFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Touch(dir / "beta.txt", "12345");
        Touch(dir / "Alpha.TXT");
        Touch(dir / "gamma.so");
        Touch(dir / "Delta.so");
        Touch(dir / "noext");
        Touch(dir / "a1.dat");
        Touch(dir / "a22.dat");
        std::filesystem::create_directory(dir / "Sub");
    }
    std::string P(const std::string& rest) const { return dir.Path().string() + rest; }
    zelktest::TempDir dir;
};

}  // namespace

TEST_F(SysFiles, WalksAreSortedWithDotEntriesFirst) {
    DWORD error = 0;
    auto names = Walk(P("/*.*"), &error);
    std::vector<std::string> expected = {".",        "..",       "a1.dat",   "a22.dat", "Alpha.TXT",
                                         "beta.txt", "Delta.so", "gamma.so", "noext",   "Sub"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(Walk(P("\\*")), expected);  // either separator, '*' alone
}

TEST_F(SysFiles, WildcardPatterns) {
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"/*.txt", {"Alpha.TXT", "beta.txt"}},
        {"/*.TXT", {"Alpha.TXT", "beta.txt"}},
        {"/a?.dat", {"a1.dat"}},
        {"/a*.dat", {"a1.dat", "a22.dat"}},
        {"/*.dll", {"Delta.so", "gamma.so"}},  // libraries are ".so" here
        {"/BETA.TXT", {"beta.txt"}},
        {"/sub", {"Sub"}},
        {"/*a*", {"a1.dat", "a22.dat", "Alpha.TXT", "beta.txt", "Delta.so", "gamma.so"}},
        {"/*.", {".", "..", "noext", "Sub"}},  // names without an extension
        {"/noext.*", {"noext"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Walk(P(c.pattern)), c.expected) << c.pattern;
}

TEST_F(SysFiles, EntryDataAndErrors) {
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(P("/beta.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // after 2014
    FindClose(h);
    h = FindFirstFile(P("/Sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(h);

    DWORD error = 0;
    EXPECT_TRUE(Walk(P("/*.none"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Walk(P("/missing/*.*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(FindFirstFile(nullptr, &data), INVALID_HANDLE_VALUE);
}

TEST_F(SysFiles, TooLongPathsAreRefused) {
    std::string longPath = P("/") + std::string(300, 'x');
    WIN32_FIND_DATA data;
    EXPECT_EQ(FindFirstFile(longPath.c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(GetFileAttributes(longPath.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_FALSE(CreateDirectory(longPath.c_str(), nullptr));
    EXPECT_FALSE(DeleteFile(longPath.c_str()));
    EXPECT_EQ(CreateFile(longPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // A path of exactly MAX_PATH - 1 characters is still taken.
    std::string base = P("/");
    std::string fits = base + std::string(MAX_PATH - 1 - base.size(), 'y');
    if (fits.size() - base.size() <= 255) {
        EXPECT_EQ(GetFileAttributes(fits.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

TEST_F(SysFiles, AttributesDirectoriesMovesAndDeletes) {
    EXPECT_EQ(GetFileAttributes(P("/beta.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(P("\\Sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes(P("/nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(P("/nothing/deeper").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(SetFileAttributes(P("/beta.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(P("/beta.txt").c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(SetFileAttributes(P("/beta.txt").c_str(), FILE_ATTRIBUTE_NORMAL));

    EXPECT_TRUE(CreateDirectory(P("\\New").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(P("/New").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectory(P("/x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    EXPECT_FALSE(MoveFile(P("/beta.txt").c_str(), P("/gamma.so").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileEx(P("/beta.txt").c_str(), P("/gamma.so").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(zsys::FileSize(P("/gamma.so").c_str()), 5);
    EXPECT_TRUE(MoveFile(P("/gamma.so").c_str(), P("\\New\\moved.txt").c_str()));
    EXPECT_TRUE(zsys::FileExists(P("/New/moved.txt").c_str()));
    EXPECT_TRUE(CopyFile(P("/New/moved.txt").c_str(), P("/copy.txt").c_str(), TRUE));
    EXPECT_FALSE(CopyFile(P("/New/moved.txt").c_str(), P("/copy.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    EXPECT_FALSE(RemoveDirectory(P("/New").c_str()));  // not empty
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(DeleteFile(P("/New").c_str()));  // a folder
    EXPECT_TRUE(DeleteFile(P("/New/moved.txt").c_str()));
    EXPECT_FALSE(DeleteFile(P("/New/moved.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectory(P("/New").c_str()));
    EXPECT_FALSE(zsys::DirectoryExists(P("/New").c_str()));
}

TEST_F(SysFiles, WholeFilesAndHandles) {
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(zsys::ReadWholeFile(P("\\beta.txt").c_str(), data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "12345");
    EXPECT_FALSE(zsys::ReadWholeFile(P("/none").c_str(), data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(zsys::FileSize(P("/none").c_str()), -1);

    const char text[] = "atomic content";
    ASSERT_TRUE(zsys::WriteWholeFileAtomic(P("/atomic.bin").c_str(), text, sizeof text));
    ASSERT_TRUE(zsys::ReadWholeFile(P("/atomic.bin").c_str(), data));
    EXPECT_EQ(data.size(), sizeof text);
    // Only the target is left behind, no temporary file.
    EXPECT_EQ(Walk(P("/atomic*")), std::vector<std::string>{"atomic.bin"});

    // A replaced file keeps what its user made of it: its permission bits,
    // the link that leads to it, its other names.
    namespace fs = std::filesystem;
    const fs::perms secret = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(dir / "atomic.bin", secret);
    fs::create_symlink("atomic.bin", dir / "link.bin");
    fs::create_hard_link(dir / "atomic.bin", dir / "other.bin");
    const char newer[] = "newer content";
    for (const char* name : {"/atomic.bin", "/link.bin", "/other.bin"}) {
        ASSERT_TRUE(zsys::WriteWholeFileAtomic(P(name).c_str(), newer, sizeof newer)) << name;
        EXPECT_EQ(fs::status(dir / "atomic.bin").permissions() & fs::perms::mask, secret) << name;
        EXPECT_TRUE(fs::is_symlink(dir / "link.bin")) << name;
        EXPECT_EQ(fs::hard_link_count(dir / "atomic.bin"), 2u) << name;
        ASSERT_TRUE(zsys::ReadWholeFile(P("/other.bin").c_str(), data));
        EXPECT_EQ(std::string(data.begin(), data.end()), std::string(newer, sizeof newer)) << name;
    }
    EXPECT_EQ(Walk(P("/*.bin*")), (std::vector<std::string>{"atomic.bin", "link.bin", "other.bin"}));

    HANDLE f = CreateFile(P("/blocks.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::vector<char> block(4096, 'z');
    DWORD written = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFile(f, block.data(), 4096, &written, nullptr));
    EXPECT_EQ(written, 4096u);
    EXPECT_EQ(GetFileSize(f, nullptr), 3u * 4096u);
    CloseHandle(f);
    f = CreateFile(P("/blocks.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    EXPECT_EQ(SetFilePointer(f, -100, nullptr, FILE_END), 3u * 4096u - 100u);
    ASSERT_TRUE(ReadFile(f, block.data(), 4096, &read, nullptr));
    EXPECT_EQ(read, 100u);
    ASSERT_TRUE(ReadFile(f, block.data(), 4096, &read, nullptr));
    EXPECT_EQ(read, 0u);  // end of file
    CloseHandle(f);
    EXPECT_EQ(CreateFile(P("/blocks.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(CreateFile(P("/none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A name that is no regular file is refused before anything waits for it or
// reads it: a FIFO without a writer held every reader by name for good, and
// a device was read as a file (one that never ends, for some).
TEST_F(SysFiles, ANameThatIsNoRegularFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    struct Reader {
        const char* what;
        bool (*opens)(const std::string& name);
    };
    const Reader readers[] = {
        {"CreateFile to read",
         [](const std::string& name) {
             HANDLE h = CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
             if (h == INVALID_HANDLE_VALUE) return false;
             CloseHandle(h);
             return true;
         }},
        {"CreateFile to write",
         [](const std::string& name) {
             HANDLE h = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             if (h == INVALID_HANDLE_VALUE) return false;
             CloseHandle(h);
             return true;
         }},
        {"ReadWholeFile",
         [](const std::string& name) {
             std::vector<std::uint8_t> data;
             return zsys::ReadWholeFile(name.c_str(), data);
         }},
        {"FileOpen",
         [](const std::string& name) {
             std::FILE* f = zsys::FileOpen(name.c_str(), "rb");
             if (f) std::fclose(f);
             return f != nullptr;
         }},
        {"OpenRegularFile",
         [](const std::string& name) {
             const int fd = zsys::OpenRegularFile(name.c_str());
             if (fd >= 0) ::close(fd);
             return fd >= 0;
         }},
    };
    struct Name {
        std::string path;
        bool file;
    };
    const Name names[] = {
        {P("/pipe.bin"), false},
        {P("/Sub"), false},
        {"/dev/null", false},
        {P("/beta.txt"), true},
    };
    for (const Reader& reader : readers) {
        for (const Name& name : names) {
            if (!fs::exists(name.path)) continue;
            // The last error is the answering thread's own.
            const auto [answer, inTime] = zelktest::AnswerWithoutWaiting(dir / "pipe.bin", [&] {
                SetLastError(ERROR_SUCCESS);
                const bool opened = reader.opens(name.path);
                return std::make_pair(opened, GetLastError());
            });
            EXPECT_TRUE(inTime) << reader.what << " waited on " << name.path;
            EXPECT_EQ(answer.first, name.file) << reader.what << " " << name.path;
            if (!name.file && std::string(reader.what) != "OpenRegularFile") {
                EXPECT_EQ(answer.second, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << reader.what << " " << name.path;
            }
        }
    }
    // What a refusal leaves in errno tells a folder from the rest.
    EXPECT_EQ(zsys::OpenRegularFile(P("/Sub").c_str()), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(zsys::OpenRegularFile(P("/pipe.bin").c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(zsys::OpenRegularFile(P("/none").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

// A file put in place by a rename while it is opened is read as the
// file the name holds then, whole: the name never stood for anything but
// a regular file, and a reader racing the replacement is not refused.
TEST_F(SysFiles, AFileReplacedUnderAReaderIsReadWhole) {
    const std::string name = P("/settings.txt");
    const std::string contents[2] = {std::string(4096, 'a'), std::string(8192, 'b')};
    Touch(name, contents[0]);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            const std::string temporary = name + ".next";
            Touch(temporary, contents[i % 2]);
            std::filesystem::rename(temporary, name);
        }
    });
    int refused = 0, partial = 0;
    for (int i = 0; i < 10000; ++i) {
        std::vector<std::uint8_t> data;
        if (!zsys::ReadWholeFile(name.c_str(), data)) {
            ++refused;
            continue;
        }
        const std::string text(data.begin(), data.end());
        if (text != contents[0] && text != contents[1]) ++partial;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(refused, 0) << "reads refused while the file was replaced";
    EXPECT_EQ(partial, 0);
}

TEST_F(SysFiles, CopyOntoItselfKeepsTheFile) {
    EXPECT_FALSE(CopyFile(P("/beta.txt").c_str(), P("/beta.txt").c_str(), FALSE));
    EXPECT_FALSE(CopyFile(P("/beta.txt").c_str(), P("\\BETA.txt").c_str(), TRUE) &&
                 zsys::FileSize(P("/beta.txt").c_str()) != 5);
    EXPECT_EQ(zsys::FileSize(P("/beta.txt").c_str()), 5);
}

TEST_F(SysFiles, FileOpenTakesEitherSeparatorAndAnyCase) {
    std::FILE* f = zsys::FileOpen(P("\\BETA.TXT").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 5, f), 5u);
    EXPECT_STREQ(text, "12345");
    std::fclose(f);
    f = zsys::FileOpen(P("\\sub\\New.txt").c_str(), "wb");  // the folder is "Sub"
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(zsys::FileExists(P("/Sub/New.txt").c_str()));
    EXPECT_EQ(zsys::FileOpen(P("/none.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SysFiles, CaseInsensitiveResolution) {
    std::filesystem::create_directory(dir / "Sub" / "Maps");
    Touch(dir / "Sub" / "Maps" / "Wood.JPG");
    EXPECT_EQ(zsys::ResolvePathNoCase(P("\\SUB\\maps\\wood.jpg").c_str()), P("/Sub/Maps/Wood.JPG"));
    EXPECT_EQ(zsys::ResolvePathNoCase(P("/sub/none.jpg").c_str()), P("/Sub/none.jpg"));
    EXPECT_EQ(zsys::ResolvePathNoCase(P("/nope/MAPS").c_str()), P("/nope/MAPS"));
}

// The program names files in its code page, the disk in UTF-8.
TEST_F(SysFiles, NamesBeyondAsciiCrossAsTheMachineWritesThem) {
    const std::string ansiFolder = "/B\xFChne";  // "Bühne" as the program holds it
    const std::string utf8Folder = "B\xC3\xBChne";
    ASSERT_TRUE(CreateDirectory(P(ansiFolder).c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(dir / utf8Folder));
    std::FILE* f = zsys::FileOpen(P(ansiFolder + "\\Sz\xE8ne \x80.qcp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("1", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(dir / utf8Folder / "Sz\xC3\xA8ne \xE2\x82\xAC.qcp"));
    EXPECT_EQ(zsys::FileSize(P(ansiFolder + "/SZ\xE8NE \x80.qcp").c_str()), -1);  // only ASCII folds case
    EXPECT_EQ(zsys::FileSize(P(ansiFolder + "/Sz\xE8ne \x80.qcp").c_str()), 1);
    EXPECT_EQ(Walk(P(ansiFolder + "/*.qcp")), std::vector<std::string>{"Sz\xE8ne \x80.qcp"});
    EXPECT_EQ(Walk(P("/B?hne")), std::vector<std::string>{"B\xFChne"});  // one character, one '?'
    EXPECT_TRUE(MoveFile(P(ansiFolder + "/Sz\xE8ne \x80.qcp").c_str(), P("/\xC6.qcp").c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir / "\xC3\x86.qcp"));
    EXPECT_TRUE(DeleteFile(P("/\xC6.qcp").c_str()));
    EXPECT_TRUE(RemoveDirectory(P(ansiFolder).c_str()));
}

// A name the program cannot hold is left out of walks, never shown as a
// name that would open another file.
TEST_F(SysFiles, WalksLeaveOutNamesTheProgramCannotHold) {
    Touch(dir / "\xD0\x96.txt");  // Cyrillic
    Touch(dir / "B\xFChne.txt");  // Latin-1 bytes, not UTF-8
    Touch(dir / "B\xC3\xBChne.txt");
    EXPECT_EQ(Walk(P("/*.txt")), (std::vector<std::string>{"Alpha.TXT", "beta.txt", "B\xFChne.txt"}));
}

TEST(SysFolders, CurrentFolderBeyondAscii) {
    zelktest::TempDir dir;
    std::filesystem::create_directory(dir / "\xC3\x9C");
    char saved[MAX_PATH];
    char buffer[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(MAX_PATH, saved), 0u);
    const std::string here = std::filesystem::canonical(dir.Path()).string();
    ASSERT_TRUE(SetCurrentDirectory((here + "/\xDC").c_str()));
    GetCurrentDirectory(MAX_PATH, buffer);
    EXPECT_EQ(std::string(buffer), here + "/\xDC");
    GetFullPathName("x.qcp", MAX_PATH, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), here + "/\xDC/x.qcp");
    std::filesystem::create_directory(dir / "\xD0\x96");
    ASSERT_TRUE(SetCurrentDirectory((here + "/..").c_str()));
    ASSERT_EQ(::chdir((here + "/\xD0\x96").c_str()), 0);
    EXPECT_EQ(GetCurrentDirectory(MAX_PATH, buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_TRUE(SetCurrentDirectory(saved));
}

TEST(SysFolders, CurrentTempAndFullPaths) {
    zelktest::TempDir dir;
    char buffer[MAX_PATH];
    char saved[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(MAX_PATH, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectory(dir.Path().string().c_str()));
    DWORD n = GetCurrentDirectory(MAX_PATH, buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::canonical(dir.Path()));
    // Too small a buffer: the size needed, nothing copied.
    char tiny[4] = "abc";
    EXPECT_EQ(GetCurrentDirectory(sizeof tiny, tiny), n + 1);
    EXPECT_STREQ(tiny, "abc");

    LPSTR file = nullptr;
    n = GetFullPathName("a\\b\\..\\c.txt", MAX_PATH, buffer, &file);
    EXPECT_EQ(std::string(buffer), std::filesystem::canonical(dir.Path()).string() + "/a/c.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "c.txt");
    EXPECT_TRUE(SetCurrentDirectory(saved));
    EXPECT_FALSE(SetCurrentDirectory("/no/such/folder"));

    {
        zelktest::ScopedEnv tmp("TMPDIR", dir.Path().string());
        n = GetTempPath(MAX_PATH, buffer);
        EXPECT_EQ(std::string(buffer), dir.Path().string() + "/");
        UINT unique = GetTempFileName(buffer, "zelk", 0, buffer);
        EXPECT_NE(unique, 0u);
        EXPECT_TRUE(zsys::FileExists(buffer));
        EXPECT_NE(std::string(buffer).find("/zel"), std::string::npos);
        EXPECT_NE(std::string(buffer).find(".tmp"), std::string::npos);
    }
}

namespace {

// Runs `body` in a child process that has a file system of `bytes` of its
// own mounted on `folder`, unseen by every other process and gone with the
// child; answers the lines the body wrote, read as NAME=VALUE, or nothing
// when no such file system can be mounted here (no right to).
std::map<std::string, std::string> OnASmallFileSystem(const std::filesystem::path& folder, const char* size,
                                                      std::string (*body)(const std::filesystem::path&)) {
    std::filesystem::create_directories(folder);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string options = std::string("size=") + size;
        std::string report;
        if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
            report = "mounted=1\n" + body(folder);
        if (!report.empty() && ::write(pipeEnds[1], report.data(), report.size()) < 0) report.clear();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::map<std::string, std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at), equals = text.find('=', at);
        if (end == std::string::npos) end = text.size();
        if (equals < end) lines[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
        at = end + 1;
    }
    return lines;
}

std::string Content(const std::filesystem::path& file) {
    std::vector<std::uint8_t> data;
    if (!zsys::ReadWholeFile(file.c_str(), data)) return "(unreadable)";
    return std::string(data.begin(), data.end());
}

// What a replacement of a file with two names answers on a file system with
// room for the new content beside the file but not for it in the file: the
// old content, 8 KiB, and the new, 40 KiB, on 64 KiB.
std::string ReplaceAHardLinkedFileOnAFullDisk(const std::filesystem::path& folder) {
    const std::string old(8192, 'o'), fresh(40960, 'n');
    systest::Touch(folder / "doc.qcp", old);
    std::filesystem::create_hard_link(folder / "doc.qcp", folder / "copy.qcp");
    zsys::FileReplacement replacement;
    std::string report;
    const bool begun = replacement.Begin((folder / "doc.qcp").c_str(), ".saving~");
    const bool written = begun && replacement.Write(fresh.data(), fresh.size());
    const bool committed = written && replacement.Commit();
    report += "begun=" + std::to_string(begun) + "\nwritten=" + std::to_string(written) +
              "\ncommitted=" + std::to_string(committed) + "\nerror=" + std::to_string(GetLastError()) +
              "\nproblem=" + replacement.Problem() + "\n";
    for (const char* name : {"doc.qcp", "copy.qcp"})
        report += std::string(name) + "=" + (Content(folder / name) == old ? "old" : "damaged") + "\n";
    report += "links=" + std::to_string(std::filesystem::hard_link_count(folder / "doc.qcp")) + "\n";
    report += "leftover=" + std::to_string(std::filesystem::exists(folder / "doc.qcp.saving~")) + "\n";

    // With the room there, the same save goes through to both names.
    std::filesystem::remove(folder / "doc.qcp.saving~");
    const std::string smaller(20480, 's');
    const bool saved = replacement.Begin((folder / "doc.qcp").c_str(), ".saving~") &&
                       replacement.Write(smaller.data(), smaller.size()) && replacement.Commit();
    report += "saved=" + std::to_string(saved) + "\n";
    for (const char* name : {"doc.qcp", "copy.qcp"})
        report += std::string("then ") + name + "=" + (Content(folder / name) == smaller ? "new" : "other") + "\n";
    return report;
}

}  // namespace

// A file with other names gets its new content copied into it: on a disk
// with room for the temporary file only, the copy would stop half way and
// leave every name of the file damaged. The room is set aside first, and a
// refused save says which file holds what.
TEST(SysFileReplacement, AHardLinkedFileOnAFullDiskKeepsItsOldContentUnderEveryName) {
    zelktest::TempDir dir;
    auto report = OnASmallFileSystem(dir / "small", "64k", ReplaceAHardLinkedFileOnAFullDisk);
    if (report["mounted"] != "1") GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(report["written"], "1");
    EXPECT_EQ(report["committed"], "0");
    EXPECT_EQ(report["error"], std::to_string(ERROR_DISK_FULL));
    EXPECT_EQ(report["doc.qcp"], "old");
    EXPECT_EQ(report["copy.qcp"], "old");
    EXPECT_EQ(report["links"], "2");
    EXPECT_EQ(report["leftover"], "0");
    EXPECT_NE(report["problem"].find("doc.qcp keeps its previous content"), std::string::npos) << report["problem"];
    EXPECT_EQ(report["saved"], "1");
    EXPECT_EQ(report["then doc.qcp"], "new");
    EXPECT_EQ(report["then copy.qcp"], "new");
}

// The temporary file's fixed name taken by a folder: the folder is the
// user's and stays, and the refusal says what is in the way.
TEST(SysFileReplacement, AFolderInTheWayOfTheTemporaryFileIsNamedInTheRefusal) {
    zelktest::TempDir dir;
    systest::Touch(dir / "doc.qcp", "old");
    std::filesystem::create_directory(dir / "doc.qcp.saving~");
    systest::Touch(dir / "doc.qcp.saving~" / "inside", "kept");
    zsys::FileReplacement replacement;
    EXPECT_FALSE(replacement.Begin((dir / "doc.qcp").c_str(), ".saving~"));
    EXPECT_NE(replacement.Problem().find("a folder named " + (dir / "doc.qcp.saving~").string() + " is in the way"),
              std::string::npos)
        << replacement.Problem();
    EXPECT_EQ(Content(dir / "doc.qcp"), "old");
    EXPECT_EQ(Content(dir / "doc.qcp.saving~" / "inside"), "kept");
}

namespace {

const char* g_stopAt = "";

void StopAtTheNamedStep(const char* step) {
    if (std::strcmp(step, g_stopAt) == 0) ::raise(SIGKILL);
}

// Replaces `target` with `content` in a child process that is killed at
// `step` of the replacement; false when the child was not killed there.
bool ReplaceKilledAt(const std::filesystem::path& target, const std::string& content, const char* step) {
    const pid_t child = ::fork();
    if (child == 0) {
        g_stopAt = step;
        zsys::FileReplacement::SetStepHook(StopAtTheNamedStep);
        zsys::FileReplacement replacement;
        const bool done = replacement.Begin(target.c_str(), ".saving~") &&
                          replacement.Write(content.data(), content.size()) && replacement.Commit();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct KillCase {
    const char* step;
    bool linked;  // the file has a second name
};

}  // namespace

// A replacement killed at any step leaves the file's name holding a whole
// content, old or new, even while the new content is copied into a file
// with other names; what it leaves beside the file is named by Leftovers
// at the next open, and the next replacement leaves nothing behind and
// makes the file one under all its names again, with the new content.
TEST(SysFileReplacement, AKillAtAnyStepLeavesTheNameWholeAndTheNextSaveEndsIt) {
    const KillCase cases[] = {{"written", false}, {"renamed", false}, {"written", true},
                              {"reserved", true}, {"linked", true},   {"renamed", true},
                              {"copying", true},  {"copied", true},   {"joined", true}};
    // Several blocks of copy, so that a kill during the copy falls between two.
    const std::string old(150000, 'o'), fresh(200000, 'n'), third(100000, 't');
    for (const KillCase& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.linked ? " (two names)" : " (one name)"));
        zelktest::TempDir dir;
        const std::filesystem::path doc = dir / "doc.qcp", copy = dir / "copy.qcp";
        systest::Touch(doc, old);
        if (c.linked) std::filesystem::create_hard_link(doc, copy);
        ASSERT_TRUE(ReplaceKilledAt(doc, fresh, c.step));
        const std::string now = Content(doc);
        EXPECT_TRUE(now == old || now == fresh) << "doc.qcp holds " << now.size() << " bytes of neither content";

        const std::string said = zsys::FileReplacement::Leftovers(doc.c_str(), ".saving~");
        for (const std::string& name : NamesIn(dir.Path())) {
            if (name == "doc.qcp" || name == "copy.qcp") continue;
            EXPECT_NE(said.find((dir / name).string()), std::string::npos) << name << " is not named: " << said;
        }

        zsys::FileReplacement next;
        ASSERT_TRUE(next.Begin(doc.c_str(), ".saving~")) << next.Problem();
        ASSERT_TRUE(next.Write(third.data(), third.size()) && next.Commit()) << next.Problem();
        EXPECT_EQ(Content(doc), third);
        const std::vector<std::string> left = NamesIn(dir.Path());
        if (c.linked) {
            EXPECT_EQ(left, (std::vector<std::string>{"copy.qcp", "doc.qcp"}));
            EXPECT_EQ(Content(copy), third);
            EXPECT_TRUE(std::filesystem::equivalent(doc, copy)) << "one file under both names";
        } else {
            EXPECT_EQ(left, std::vector<std::string>{"doc.qcp"});
        }
        EXPECT_TRUE(zsys::FileReplacement::Leftovers(doc.c_str(), ".saving~").empty());
    }
}

namespace {

// An extended attribute's value; "(none)" where the file has none.
std::string Attribute(const std::filesystem::path& file, const char* name) {
    char value[1024];
    const ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
}

// An access list as the kernel takes it: version 2, then entries of tag,
// rights and id, in tag order.
std::string AccessList(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string list;
    auto put = [&list](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) list += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& [tag, rights, id] : entries) {
        put(tag, 2);
        put(rights, 2);
        put(id, 4);
    }
    return list;
}

}  // namespace

// A saved file keeps its access list and extended attributes, one name or
// several: the owning group keeps the rights the list gives it, not those
// of the list's mask that the mode's group bits show.
TEST(SysFileReplacement, AFileKeepsItsAccessListAndExtendedAttributes) {
    constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20,
                            kNoId = 0xFFFFFFFFu;
    const std::string list = AccessList(
        {{kUserObj, 6, kNoId}, {kUser, 6, 1234}, {kGroupObj, 4, kNoId}, {kMask, 6, kNoId}, {kOther, 4, kNoId}});
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two names" : "one name");
        zelktest::TempDir dir;
        const std::filesystem::path doc = dir / "doc.qcp";
        systest::Touch(doc, "old");
        if (::setxattr(doc.c_str(), "user.note", "kept", 4, 0) != 0 ||
            ::setxattr(doc.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "the file system of " << dir.Path() << " holds no extended attributes or access lists ("
                         << std::strerror(errno) << ")";
        if (linked) std::filesystem::create_hard_link(doc, dir / "copy.qcp");
        struct stat before {};
        ASSERT_EQ(::stat(doc.c_str(), &before), 0);
        const std::string heldList = Attribute(doc, "system.posix_acl_access");
        zsys::FileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(doc.c_str(), ".saving~") && replacement.Write("new", 3) && replacement.Commit())
            << replacement.Problem();
        EXPECT_EQ(Content(doc), "new");
        EXPECT_EQ(Attribute(doc, "user.note"), "kept");
        EXPECT_EQ(Attribute(doc, "system.posix_acl_access"), heldList) << "the access list, the group's rights in it";
        struct stat after {};
        ASSERT_EQ(::stat(doc.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    }
}

// A save killed while it copies the new content into a file with other
// names leaves the saved name holding the complete new content, with the
// file's access list, attributes and mode; every other name of the file,
// in its folder or another, says at its open what it may hold and which
// name the file has beside the saved one; the next save makes them one
// file again, attributes and all.
TEST(SysFileReplacement, AKillDuringTheCopyIntoALinkedFileKeepsItsAttributesAndEveryNameSaysWhatIsLeft) {
    constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20,
                            kNoId = 0xFFFFFFFFu;
    const std::string list = AccessList(
        {{kUserObj, 6, kNoId}, {kUser, 6, 1234}, {kGroupObj, 4, kNoId}, {kMask, 6, kNoId}, {kOther, 4, kNoId}});
    const std::string old(150000, 'o'), fresh(200000, 'n'), third(100000, 't');
    for (const char* step : {"renamed", "copying"}) {
        for (const char* other : {"copy.qcp", "elsewhere/copy.qcp"}) {
            SCOPED_TRACE(std::string("killed at ") + step + ", the other name " + other);
            zelktest::TempDir dir;
            std::filesystem::create_directory(dir / "elsewhere");
            const std::filesystem::path doc = dir / "doc.qcp", copy = dir / other;
            systest::Touch(doc, old);
            if (::setxattr(doc.c_str(), "user.note", "kept", 4, 0) != 0 ||
                ::setxattr(doc.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
                GTEST_SKIP() << "the file system of " << dir.Path() << " holds no extended attributes or access lists ("
                             << std::strerror(errno) << ")";
            std::filesystem::create_hard_link(doc, copy);
            const std::string heldList = Attribute(doc, "system.posix_acl_access");
            struct stat before {};
            ASSERT_EQ(::stat(doc.c_str(), &before), 0);

            ASSERT_TRUE(ReplaceKilledAt(doc, fresh, step));
            EXPECT_EQ(Content(doc), fresh);
            EXPECT_EQ(Attribute(doc, "user.note"), "kept");
            EXPECT_EQ(Attribute(doc, "system.posix_acl_access"), heldList);
            struct stat after {};
            ASSERT_EQ(::stat(doc.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            const std::string linked = (dir / "doc.qcp.saving-links~").string();
            const std::string said = zsys::FileReplacement::Leftovers(copy.c_str(), ".saving~");
            EXPECT_NE(said.find(copy.string() + " is one of the names of a file"), std::string::npos) << said;
            EXPECT_NE(said.find(linked), std::string::npos) << said;
            EXPECT_NE(said.find("next save of " + doc.string()), std::string::npos) << said;

            zsys::FileReplacement next;
            ASSERT_TRUE(next.Begin(doc.c_str(), ".saving~")) << next.Problem();
            ASSERT_TRUE(next.Write(third.data(), third.size()) && next.Commit()) << next.Problem();
            EXPECT_TRUE(std::filesystem::equivalent(doc, copy)) << "one file under both names";
            EXPECT_EQ(Content(copy), third);
            for (const std::filesystem::path& name : {doc, copy}) {
                EXPECT_EQ(Attribute(name, "user.note"), "kept") << name;
                EXPECT_EQ(Attribute(name, "system.posix_acl_access"), heldList) << name;
                EXPECT_EQ(Attribute(name, "user.zelk.saving"), "(none)") << name;
                EXPECT_EQ(zsys::FileReplacement::Leftovers(name.c_str(), ".saving~"), "") << name;
            }
            EXPECT_FALSE(std::filesystem::exists(linked));
        }
    }
}

// Whether an entry is a folder comes from the entry itself where it can,
// and from what a link leads to where it is a link.
TEST_F(SysFiles, AFolderReadTellsFoldersFromFilesLinksByWhatTheyLeadTo) {
    std::filesystem::create_directory_symlink(dir / "Sub", dir / "toSub");
    std::filesystem::create_symlink(dir / "beta.txt", dir / "toBeta");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    std::vector<zsys::FolderItem> items;
    ASSERT_TRUE(zsys::ReadFolder(dir.Path().string().c_str(), &items));
    std::map<std::string, bool> folder;
    for (const auto& item : items) folder[item.name] = item.folder;
    const std::map<std::string, bool> expected = {{"a1.dat", false},   {"a22.dat", false},  {"Alpha.TXT", false},
                                                  {"beta.txt", false}, {"dangling", false}, {"Delta.so", false},
                                                  {"gamma.so", false}, {"noext", false},    {"Sub", true},
                                                  {"toBeta", false},   {"toSub", true}};
    EXPECT_EQ(folder, expected);
}

// A folder that cannot be read answers false with the reason, and leaves no
// entries of an earlier read behind.
TEST_F(SysFiles, AFolderThatCannotBeReadAnswersWhyAndNoEntries) {
    const std::string missing = P("/nowhere");
    const std::string missingParent = P("/nowhere/below");
    const struct {
        const char* folder;
        DWORD error;
    } cases[] = {{nullptr, ERROR_INVALID_PARAMETER},
                 {missing.c_str(), ERROR_FILE_NOT_FOUND},
                 {missingParent.c_str(), ERROR_PATH_NOT_FOUND}};
    for (const auto& c : cases) {
        std::vector<zsys::FolderItem> items(3);
        SetLastError(0);
        EXPECT_FALSE(zsys::ReadFolder(c.folder, &items)) << (c.folder ? c.folder : "null");
        EXPECT_EQ(GetLastError(), c.error) << (c.folder ? c.folder : "null");
        EXPECT_TRUE(items.empty());
    }
}
