// Files dropped on windows, from a test and from the desktop through SDL2,
// and the shell's file information.
#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "zelktest/TestSupport.h"
#include "window_helpers.h"
#include "win/commctrl.h"
#include "win/shellapi.h"

using wtest::Handlers;

namespace {

// Follows dropped files from the point of the drop to the window that receives them, and checks
// what the shell reports about files and folders. The Drops fixture makes a top window with a
// child, and their WM_DROPFILES handlers unpack each drop into one of these records. Tests choose
// which windows accept, inject a drop directly or as SDL events, pump messages and then read the
// records. The remaining tests need no window: they query type names, icons and start folders,
// using temporary folders of their own.
struct Drop {
    HWND to = nullptr;
    std::vector<std::string> files;
    POINT pt{-1, -1};
    BOOL inClient = FALSE;
};

class Drops : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test's classes are unregistered as it ends.
        WNDCLASS known;
        if (!GetClassInfo(nullptr, "DropTarget", &known)) wtest::RegisterRecorder("DropTarget");
        wtest::ClearLog();
        Handlers().clear();
        top_ = CreateWindowEx(0, "DropTarget", "Top", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 80, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
        child_ = CreateWindowEx(0, "DropTarget", "", WS_CHILD | WS_VISIBLE, 50, 40, 100, 60, top_, nullptr, nullptr,
                                nullptr);
        // Each handler captures its own window by value, so a record tells which of the two
        // received the drop.
        for (HWND h : {top_, child_})
            Handlers()[{h, WM_DROPFILES}] = [this, h](HWND, WPARAM w, LPARAM) -> LRESULT {
                auto drop = reinterpret_cast<HDROP>(w);
                Drop d;
                d.to = h;
                // The index 0xFFFFFFFF asks for the number of files instead of a name.
                UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
                for (UINT i = 0; i < n; ++i) {
                    char buf[260];
                    DragQueryFile(drop, i, buf, sizeof buf);
                    d.files.push_back(buf);
                }
                // Fills in the point in the window's client coordinates and returns whether it
                // lies in the client area.
                d.inClient = DragQueryPoint(drop, &d.pt);
                // Releases the drop, so names and point have to be copied out before this call.
                DragFinish(drop);
                drops_.push_back(d);
                return 0;
            };
    }
    void TearDown() override {
        // Takes child_ with it, since destroying a window destroys its children.
        DestroyWindow(top_);
        // The handlers hold a pointer to this fixture, so they must not stay registered after it
        // is gone.
        Handlers().clear();
    }

public:
    // Public because the tests, which are derived classes, form pointers such as &Drops::top_, and
    // C++ does not allow that for a protected member named through its base.
    HWND top_ = nullptr, child_ = nullptr;
    std::vector<Drop> drops_;
};

TEST_F(Drops, GoToTheWindowThatAcceptsThemOrItsNearestAcceptingParent) {
    const std::vector<std::string> two = {"/data/a.wav", "/data/b.wav"};
    struct Case {
        const char* name;
        bool topAccepts, childAccepts;
        POINT at;  // screen
        // Names the fixture member that holds the window; null when no window should take the
        // drop.
        HWND Drops::*expected;
        // Screen point (161, 131) less the client origin (101, 81) is (60, 50) in the top window.
        // The child sits at (50, 40) in there, so the same point is (10, 10) in the child.
        POINT pt;  // in the expected window's client coordinates
    };
    // The top window has a one-pixel border: its client area starts at (101, 81).
    const Case cases[] = {
        {"on the accepting window", true, false, {111, 91}, &Drops::top_, {10, 10}},
        {"on a child that does not accept", true, false, {161, 131}, &Drops::top_, {60, 50}},
        {"on a child that accepts", true, true, {161, 131}, &Drops::child_, {10, 10}},
        {"nobody accepts", false, false, {161, 131}, nullptr, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drops_.clear();
        // Both flags are set again on each pass, because the windows and their styles carry over
        // from one case to the next.
        DragAcceptFiles(top_, c.topAccepts);
        DragAcceptFiles(child_, c.childAccepts);
        EXPECT_EQ((GetWindowLong(top_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0, c.topAccepts);
        bool sent = WinInjectDropFiles(c.at.x, c.at.y, two);
        // The handler runs while messages are pumped, so drops_ is not read before this.
        WinPumpMessages();
        if (!c.expected) {
            EXPECT_FALSE(sent);
            EXPECT_TRUE(drops_.empty());
            continue;
        }
        EXPECT_TRUE(sent);
        ASSERT_EQ(drops_.size(), 1u);
        EXPECT_EQ(drops_[0].to, this->*c.expected);
        EXPECT_EQ(drops_[0].files, two);
        EXPECT_EQ(drops_[0].pt.x, c.pt.x);
        EXPECT_EQ(drops_[0].pt.y, c.pt.y);
        EXPECT_TRUE(drops_[0].inClient);
    }
}

TEST_F(Drops, QueriesAnswerCountsLengthsAndCutNames) {
    DragAcceptFiles(top_, TRUE);
    HDROP kept = nullptr;
    // Replaces the recording handler with one that does not finish the drop. The handle stays
    // valid after the message, and the test has to release it itself.
    Handlers()[{top_, WM_DROPFILES}] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        kept = reinterpret_cast<HDROP>(w);
        return 0;
    };
    ASSERT_TRUE(WinInjectDropFiles(120, 100, {"short", "a rather longer name.qcp"}));
    WinPumpMessages();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(DragQueryFile(kept, 0xFFFFFFFF, nullptr, 0), 2u);
    // With no buffer the call returns the length of the name, 24 characters, without the
    // terminating zero.
    EXPECT_EQ(DragQueryFile(kept, 1, nullptr, 0), 24u);
    char small[8];
    // A buffer of 8 holds 7 characters and the terminating zero; the return value counts the
    // characters copied.
    EXPECT_EQ(DragQueryFile(kept, 1, small, sizeof small), 7u);
    EXPECT_STREQ(small, "a rathe");
    // With two files the last index is 1, so 2 is out of range and yields 0.
    EXPECT_EQ(DragQueryFile(kept, 2, small, sizeof small), 0u);
    DragFinish(kept);
    EXPECT_EQ(DragQueryFile(kept, 0xFFFFFFFF, nullptr, 0), 0u) << "gone after DragFinish";
    POINT p;
    EXPECT_FALSE(DragQueryPoint(nullptr, &p));
    EXPECT_FALSE(WinInjectDropFiles(120, 100, {}));
}

TEST_F(Drops, DesktopDropsThroughSdlArriveOnceWithEveryFile) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    // The call returns the backend in use, so a result other than Sdl means that SDL could not
    // start.
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl) GTEST_SKIP() << "SDL video cannot start: " << SDL_GetError();
    // Placed clear of top_, which ends at x = 400 and y = 280, so the two windows do not overlap.
    HWND shown = CreateWindowEx(0, "DropTarget", "Drop here", WS_POPUP | WS_VISIBLE, 450, 320, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
    DragAcceptFiles(shown, TRUE);
    // The copied handler still holds top_ as its window, so this test checks the files and the
    // client flag, not the receiver.
    Handlers()[{shown, WM_DROPFILES}] = Handlers()[{top_, WM_DROPFILES}];
    WinPumpMessages();
    Uint32 id = 0;
    // SDL numbers its windows from 1, and the title is what links an SDL window to the one made
    // above.
    for (Uint32 i = 1; i < 64 && !id; ++i)
        if (SDL_Window* w = SDL_GetWindowFromID(i))
            if (std::string(SDL_GetWindowTitle(w)) == "Drop here") id = i;
    ASSERT_NE(id, 0u);
    SDL_Event e{};
    // SDL reports a drop as a begin event, one event for each file, and a complete event. The
    // files in between must arrive together in a single WM_DROPFILES.
    e.type = SDL_DROPBEGIN;
    e.drop.windowID = id;
    SDL_PushEvent(&e);
    for (const char* f : {"/tmp/one.bmp", "/tmp/two.bmp"}) {
        e.type = SDL_DROPFILE;
        // Whoever takes an SDL_DROPFILE event frees its string with SDL_free, so each event needs
        // a copy of its own from SDL's allocator.
        e.drop.file = SDL_strdup(f);
        SDL_PushEvent(&e);
    }
    e.type = SDL_DROPCOMPLETE;
    // The last string now belongs to the event already pushed, so the closing event must not carry
    // it too.
    e.drop.file = nullptr;
    SDL_PushEvent(&e);
    // Delivery may take several rounds of pumping; the deadline turns a lost drop into a failure
    // instead of a hang.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (drops_.empty() && std::chrono::steady_clock::now() < end) WinPumpMessages();
    ASSERT_EQ(drops_.size(), 1u);
    EXPECT_EQ(drops_[0].files, (std::vector<std::string>{"/tmp/one.bmp", "/tmp/two.bmp"}));
    EXPECT_TRUE(drops_[0].inClient);
    DestroyWindow(shown);
    // Goes back to the headless backend while the X server object is still in scope.
    WinSetBackend(WinBackend::Headless);
}

TEST(ShellFileInfo, TypeNamesDisplayNamesAndIcons) {
    struct Case {
        const char* path;
        DWORD attrs;
        const char* type;
        bool known;  // an icon of its own (index above 0)
    };
    // The type follows the last extension, whatever its case: archive.tar.gz counts as GZ. An
    // unknown extension gives its upper-case form and "File", a name without one just "File". The
    // directory attribute decides for Textures, since no such folder is looked up.
    const Case cases[] = {
        {".wav", FILE_ATTRIBUTE_NORMAL, "Wave Sound", true},
        {".aif", FILE_ATTRIBUTE_NORMAL, "AIFF Sound", true},
        {"scene.QCP", FILE_ATTRIBUTE_NORMAL, "Zelk Composition", true},
        {"c:\\maps\\wood.jpg", FILE_ATTRIBUTE_NORMAL, "JPEG Image", true},
        {".ext", FILE_ATTRIBUTE_NORMAL, "EXT File", false},
        {"archive.tar.gz", FILE_ATTRIBUTE_NORMAL, "GZ File", false},
        {"README", FILE_ATTRIBUTE_NORMAL, "File", false},
        {"Textures", FILE_ATTRIBUTE_DIRECTORY, "File Folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SHFILEINFO info{};
        EXPECT_EQ(SHGetFileInfo(c.path, c.attrs, &info, sizeof info,
                                SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON),
                  1u);
        EXPECT_STREQ(info.szTypeName, c.type);
        // Index 0 is the general icon shared by the unknown types.
        EXPECT_EQ(info.iIcon > 0, c.known);
        ASSERT_NE(info.hIcon, nullptr);
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(info.hIcon, &ii));
        BITMAP bm{};
        GetObject(ii.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 16);
        // GetIconInfo makes new bitmaps for its caller, so both are deleted here in addition to
        // the icon.
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        DestroyIcon(info.hIcon);
    }
    // Without SHGFI_USEFILEATTRIBUTES the file must exist.
    SHFILEINFO info{};
    EXPECT_EQ(SHGetFileInfo("/no/such/file.wav", 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/shellinfoXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/drum.mid";
    // An empty file is enough, as the type comes from the name and not from the contents.
    std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_EQ(SHGetFileInfo(file.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_DISPLAYNAME), 1u);
    EXPECT_STREQ(info.szTypeName, "MIDI Sequence");
    EXPECT_STREQ(info.szDisplayName, "drum.mid");
    // No attributes are passed, so the folder has to be recognised from the disk.
    EXPECT_EQ(SHGetFileInfo(dir, 0, &info, sizeof info, SHGFI_TYPENAME), 1u);
    EXPECT_STREQ(info.szTypeName, "File Folder");
    std::remove(file.c_str());
    rmdir(dir);
    EXPECT_EQ(SHGetFileInfo(".wav", 0, &info, 10, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u) << "record too small";

    // The system image lists hold every icon at both sizes.
    auto small = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfo(".wav", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    auto large = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfo(".wav", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, small);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(large, &cx, &cy);
    EXPECT_EQ(cx, 32);
    // The index comes from the query for large icons, yet must be valid in the small list too,
    // because one index serves both sizes.
    EXPECT_GT(ImageList_GetImageCount(small), info.iIcon);
}

}  // namespace

namespace {

TEST(ShellFolders, FileDialogsStartInAFolderThatExists) {
    // Fixes the home folder for this test, so the fallback in the cases below is known.
    zelktest::ScopedEnv home("HOME", "/tmp");
    char dir[] = "/tmp/startXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string backslashed = dir;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct Case {
        const char* given;
        std::string expected;
    };
    // A drive path or a missing folder falls back to the home folder. An existing folder is
    // returned as it is, or with forward slashes if it was given with backslashes. An empty or
    // null name gives the current folder.
    const Case cases[] = {
        {"d:\\", "/tmp"}, {"c:\\Program Files\\Zelk", "/tmp"}, {"/no/such/folder", "/tmp"},
        {dir, dir},       {backslashed.c_str(), dir},          {"", cwd},
        {nullptr, cwd},
    };
    for (const Case& c : cases) {
        // The trace needs printable text, so the null case gets a label of its own.
        SCOPED_TRACE(c.given ? c.given : "(null)");
        EXPECT_EQ(WinDialogStartFolder(c.given), c.expected);
    }
    // Removed only after the loop, since two of the cases need the folder to exist.
    rmdir(dir);
}

}  // namespace
