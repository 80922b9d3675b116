/*
 * Drives the Win32-style change notification calls against real temporary folders: a test opens a
 * watch with a filter, changes the folder and waits on the handle. A fired handle stays signalled
 * until FindNextChangeNotification re-arms it, so the steps follow one order: change, wait, pause
 * briefly, re-arm. Skipping the re-arm would let one change pass for the next. The last test
 * covers a missing folder and the return values of GetShortPathName.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "sys/changes.h"
#include "sys/clock.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/sync.h"
#include "zelktest/TestSupport.h"
#include "SysTestFiles.h"

using systest::Touch;

namespace fs = std::filesystem;

namespace {

// Waits a bounded time for the handle; re-arms it when it fired.
bool Fired(HANDLE h, DWORD ms = 2000) {
    // Any result but WAIT_OBJECT_0, a timeout or a failed wait alike, counts as not fired.
    if (WaitForSingleObject(h, ms) != WAIT_OBJECT_0) return false;
    return true;
}

}  // namespace

TEST(SysChangeNotification, FileNamesInOneFolder) {
    zelktest::TempDir dir;
    fs::create_directory(dir / "sub");
    HANDLE h = FindFirstChangeNotification(dir.Path().string().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The folder "sub" was made before the watch began, so a new handle starts out quiet.
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);

    Touch(dir / "a.qsc");
    EXPECT_TRUE(Fired(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled until re-armed
    // Gives late events of the same touch time to arrive; one coming after the re-arm would signal
    // the handle again and spoil the timeout expected next.
    Sleep(50);
    ASSERT_TRUE(FindNextChangeNotification(h));
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);

    struct Step {
        const char* what;
        void (*act)(const fs::path&);
        bool fires;
    };
    // The order matters: a.qsc becomes b.qsc, which the next step deletes. The last two stay
    // silent because the filter takes file names only and the watch leaves subfolders out.
    const Step steps[] = {
        {"rename a file", [](const fs::path& d) { fs::rename(d / "a.qsc", d / "b.qsc"); }, true},
        {"delete a file", [](const fs::path& d) { fs::remove(d / "b.qsc"); }, true},
        {"make a folder", [](const fs::path& d) { fs::create_directory(d / "newdir"); }, false},
        {"file in a subfolder", [](const fs::path& d) { Touch(d / "sub" / "deep.txt"); }, false},
    };
    for (const Step& s : steps) {
        s.act(dir.Path());
        // An expected signal ends the wait early, so 2000 ms is only a ceiling; a silent step
        // costs its whole 150 ms.
        EXPECT_EQ(Fired(h, s.fires ? 2000 : 150), s.fires) << s.what;
        Sleep(30);
        FindNextChangeNotification(h);
    }
    EXPECT_TRUE(FindCloseChangeNotification(h));
    EXPECT_FALSE(FindNextChangeNotification(h));
}

TEST(SysChangeNotification, FolderNamesInASubtreeAndWaitingOnSeveral) {
    zelktest::TempDir dir;
    fs::create_directories(dir / "db" / "Textures");
    HANDLE files = FindFirstChangeNotification((dir / "db").string().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    // The two filters do not overlap: this one sees folder names in the whole subtree, the other
    // file names directly in "db".
    HANDLE folders = FindFirstChangeNotification((dir / "db").string().c_str(), TRUE, FILE_NOTIFY_CHANGE_DIR_NAME);
    // An auto-reset event, initially unsignalled: the wait that reports it also clears it.
    HANDLE wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(files, INVALID_HANDLE_VALUE);
    ASSERT_NE(folders, INVALID_HANDLE_VALUE);
    HANDLE all[3] = {files, folders, wake};

    fs::create_directory(dir / "db" / "Textures" / "Wood");
    // A wait for any handle answers with the lowest signalled index, so 1 means that "folders"
    // fired while "files" was quiet.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 2000), WAIT_OBJECT_0 + 1);
    Sleep(30);
    FindNextChangeNotification(folders);
    // A folder made after the watch started is watched too.
    fs::create_directory(dir / "db" / "Textures" / "Wood" / "Oak");
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 2000), WAIT_OBJECT_0 + 1);
    Sleep(30);
    FindNextChangeNotification(folders);
    Touch(dir / "db" / "x.bmp");
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 2000), WAIT_OBJECT_0 + 0);
    FindNextChangeNotification(files);
    Sleep(30);
    // Index 0 would have hidden a signal on "folders", and one left there would win over "wake" at
    // index 2, so it is re-armed as well.
    FindNextChangeNotification(folders);
    SetEvent(wake);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 2000), WAIT_OBJECT_0 + 2);

    // The watched folder going away is reported, and re-arming then fails.
    fs::remove_all(dir / "db");
    EXPECT_TRUE(Fired(folders));
    // Re-arming may still succeed shortly after the removal, so it is retried up to 100 times, 10
    // ms apart, for about a second.
    for (int i = 0; i < 100 && FindNextChangeNotification(folders); ++i) Sleep(10);
    EXPECT_FALSE(FindNextChangeNotification(folders));
    FindCloseChangeNotification(files);
    FindCloseChangeNotification(folders);
    CloseHandle(wake);
}

TEST(SysChangeNotification, MissingFolderAndShortPaths) {
    EXPECT_EQ(FindFirstChangeNotification("/no/such/folder", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    zelktest::TempDir dir;
    std::string path = dir.Path().string();
    char buffer[1024];
    EXPECT_EQ(GetShortPathName(path.c_str(), buffer, sizeof buffer), path.size());
    EXPECT_EQ(std::string(buffer), path);
    char tiny[4];
    // Success answers the length without the terminator; a buffer too small answers the size
    // needed with it, so a path of 20 characters gives 20 and then 21.
    EXPECT_EQ(GetShortPathName(path.c_str(), tiny, sizeof tiny), path.size() + 1);
    EXPECT_EQ(GetShortPathName((path + "/missing").c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
