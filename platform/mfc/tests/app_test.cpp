// The application object's services: the profile under the company key,
// the command line, dialog colours, the wait cursor, and the mutex and
// single lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "mfc/afxmt.h"
#include "mfc/afxwin.h"
#include "zelktest/PrivateRegistry.h"

namespace {

// Keys nest as Software, company, application, section, with each entry a value in the section's
// key. The registry object is declared before the application, so it is destroyed after it.
TEST(AppProfile, SettingsGoUnderTheCompanyAndApplicationKeys) {
    zelktest::PrivateRegistry registry;
    CWinApp app("Zelk 1.0");
    app.SetRegistryKey("Quendral");
    EXPECT_STREQ(app.m_pszRegistryKey, "Quendral");
    EXPECT_STREQ(app.m_pszProfileName, "Zelk 1.0");
    // Nothing is stored yet, so the default 7 comes back. The read after the write passes 7 again,
    // so the 1 it returns can only be the stored value.
    EXPECT_EQ(app.GetProfileInt("General", "Save Prefs On Exit", 7), 7u);
    EXPECT_TRUE(app.WriteProfileInt("General", "Save Prefs On Exit", 1));
    EXPECT_TRUE(app.WriteProfileString("General", "Recent File 1", "/tmp/a.qcp"));
    EXPECT_EQ(app.GetProfileInt("General", "Save Prefs On Exit", 7), 1u);
    EXPECT_EQ(app.GetProfileString("General", "Recent File 1"), CString("/tmp/a.qcp"));
    EXPECT_EQ(app.GetProfileString("General", "Missing", "dflt"), CString("dflt"));

    // Reads the entry with plain registry calls, so the layout is checked apart from the profile
    // methods. An integer must be a REG_DWORD, and size has to hold the buffer's size on entry.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\General", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Save Prefs On Exit", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);

    BYTE bytes[3] = {1, 2, 3};
    EXPECT_TRUE(app.WriteProfileBinary("3D Layout", "Blob", bytes, 3));
    BYTE* back = nullptr;
    UINT n = 0;
    // GetProfileBinary hands over an array that the caller owns and frees with delete[].
    ASSERT_TRUE(app.GetProfileBinary("3D Layout", "Blob", &back, &n));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(back[2], 3);
    delete[] back;
}

// One command line and what ParseCommandLine must leave in the info object. The first argument is
// the program's name, so it alone gives FileNew and an empty file name.
struct CommandCase {
    std::vector<const char*> args;
    int command;
    const char* file;
    BOOL embedded;
};

// A leading slash starts a path here, not a flag, and a lone "-" counts as a file name. With
// "-Embedding", "a.qcp", "b.qcp" the flag is noted, the first name is taken and the second is
// ignored.
TEST(AppCommandLine, TheFirstArgumentThatIsNotAFlagIsTheFileToOpen) {
    const CommandCase cases[] = {
        {{"ZELK"}, CCommandLineInfo::FileNew, "", FALSE},
        {{"ZELK", "/home/me/level.qcp"}, CCommandLineInfo::FileOpen, "/home/me/level.qcp", FALSE},
        {{"ZELK", "-Embedding", "a.qcp", "b.qcp"}, CCommandLineInfo::FileOpen, "a.qcp", TRUE},
        {{"ZELK", "-unregister"}, CCommandLineInfo::AppUnregister, "", FALSE},
        {{"ZELK", "-"}, CCommandLineInfo::FileOpen, "-", FALSE},
        // The machine gives names in UTF-8, the program holds its code page.
        {{"ZELK", "/home/me/B\xC3\xBChne 1.qcp"}, CCommandLineInfo::FileOpen, "/home/me/B\xFChne 1.qcp", FALSE},
    };
    for (const auto& c : cases) {
        // A fresh application and info object for each case, so a flag or name from one cannot
        // carry over to the next.
        CWinApp app("Zelk 1.0");
        app.SetArguments(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.size();
        EXPECT_EQ(info.m_strFileName, CString(c.file));
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    }
    // m_lpCmdLine leaves out the program's name and joins the rest with a space. The two UTF-8
    // bytes C3 A9 become the single byte E9.
    const char* args[] = {"ZELK", "one", "\xC3\xA9t\xC3\xA9"};
    CWinApp app("x");
    app.SetArguments(3, const_cast<char**>(args));
    EXPECT_STREQ(app.m_lpCmdLine, "one \xE9t\xE9");
}

TEST(AppDialogColors, AreKeptOnceChosen) {
    CWinApp app("Zelk 1.0");
    // Until colours are set the call returns FALSE. Afterwards 176, which is 0xB0, comes back in
    // all three channels of the background.
    COLORREF back = 1, text = 1;
    EXPECT_FALSE(AfxGetDialogColors(&back, &text));
    app.SetDialogBkColor(RGB(176, 176, 176), RGB(0, 0, 0));
    EXPECT_TRUE(AfxGetDialogColors(&back, &text));
    EXPECT_EQ(back, 0xB0B0B0u);
    EXPECT_EQ(text, 0u);
}

TEST(AppWaitCursor, NestsAndRestoresTheCursorBefore) {
    CWinApp app("Zelk 1.0");
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    {
        CWaitCursor outer;
        EXPECT_EQ(WinCurrentCursorId(), 32514);
        {
            CWaitCursor inner;
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));  // work that changed it
            // Restore puts the wait cursor (32514) back after the arrow replaced it. Only the end
            // of the outermost wait brings back the cross (32515).
            inner.Restore();
            EXPECT_EQ(WinCurrentCursorId(), 32514);
        }
        EXPECT_EQ(WinCurrentCursorId(), 32514);  // still inside the outer wait
    }
    EXPECT_EQ(WinCurrentCursorId(), 32515);
}

TEST(SyncObjects, AMutexIsRecursiveForItsThreadAndExcludesOthers) {
    CMutex mutex;
    CSingleLock outer(&mutex, TRUE);
    ASSERT_TRUE(outer.IsLocked());
    {
        // A second lock object on the same thread succeeds at once. Its destructor gives back just
        // its own level, so outer still holds the mutex afterwards.
        CSingleLock again(&mutex);
        EXPECT_TRUE(again.Lock());  // a re-entered window procedure takes it again
    }
    // Starts at -1 so that a thread body that never ran cannot be mistaken for a failed lock,
    // which stores 0.
    std::atomic<int> got{-1};
    std::thread other([&] {
        CSingleLock lock(&mutex);
        got = lock.Lock(50) ? 1 : 0;
    });
    other.join();
    EXPECT_EQ(got, 0);
    outer.Unlock();
    EXPECT_FALSE(outer.IsLocked());
    // Succeeds only if both levels, the inner lock's and outer's, have been released.
    std::thread later([&] {
        CSingleLock lock(&mutex);
        got = lock.Lock(1000) ? 1 : 0;
    });
    later.join();
    EXPECT_EQ(got, 1);
}

TEST(SyncObjects, ACriticalSectionTimesOut) {
    CCriticalSection section;
    CSingleLock held(&section, TRUE);
    std::atomic<int> got{-1};
    // Tried from a second thread, because a Windows critical section lets its owner enter again.
    // The 20 ms limit makes the call return FALSE instead of blocking.
    std::thread other([&] { got = section.Lock(20) ? 1 : 0; });
    other.join();
    EXPECT_EQ(got, 0);
}

}  // namespace
