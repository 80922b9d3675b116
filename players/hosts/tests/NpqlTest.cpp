// The browser plug-in loaded and driven as a browser drives it: its
// exports and tables, the player folder found through the control's
// registration, streams with the loading transition and progress, failure
// through URL notification, and the browser window's paints.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "HostTestSupport.h"
#include "PlayerTestSupport.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "SampleScene.h"
#include "hosts/PluginBrowser.h"
#include "player/PlayerCore.h"
#include "sys/module.h"
#include "win/winmenu.h"
#include "win/winmodal.h"
#include "zelktest/HttpServer.h"
#include "zelktest/PrivateRegistry.h"

namespace fs = std::filesystem;

namespace {

using hosttest::Bin;
using hosttest::CurrentLevelName;
using hosttest::Progress;
using hosttest::RenderContexts;

// The first test calls the plug-in's exports by hand with tables it builds itself. The others run
// it in a hosts::PluginBrowser and often call the plug-in's table directly, to feed a stream block
// by block without a server. Browser() writes the control's registration before the browser is
// made, and Embed() has to succeed before a stream or a window message means anything. Results are
// read from the engine in this same process (current level, progress, render contexts) and from
// the player window's pixels. Because tests share that engine, the fixture's TearDown empties its
// lists.
std::string Module() { return Bin() + "NPQL.so"; }

// The control's registration names the player folder.
void RegisterControlAt(const std::string& modulePath) {
    HKEY key = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // without a registration.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D912}\\InProcServer32", &key),
              ERROR_SUCCESS);
    // The null value name writes the key's default value, where the path of an in-process server
    // stands. The size counts the terminating zero, as REG_SZ data requires.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(modulePath.c_str()),
                   static_cast<DWORD>(modulePath.size() + 1));
    RegCloseKey(key);
}

TEST(NpqlExports, EntryPointsAndInitializeByVersion) {
    HMODULE m = LoadLibraryA(Module().c_str());
    ASSERT_NE(m, nullptr);
    auto entryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(GetProcAddress(m, "NP_GetEntryPoints"));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(GetProcAddress(m, "NP_Initialize"));
    auto shutdown = reinterpret_cast<NP_ShutdownFunc>(GetProcAddress(m, "NP_Shutdown"));
    ASSERT_TRUE(entryPoints && initialize && shutdown);
    EXPECT_EQ(entryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);

    struct Case {
        std::uint16_t version;
        NPError result;
        bool urlNotify;
    };
    // The high byte is the major version and the low byte the minor. 0x0109 is refused for its
    // major alone, since 0x0009 with the same minor is accepted. URL notification starts at minor
    // 9: 0x0009 and 0x000B get the entry, 0x0008 does not.
    for (const Case& c : {Case{0x0109, NPERR_INCOMPATIBLE_VERSION_ERROR, false}, Case{0x0009, NPERR_NO_ERROR, true},
                          Case{0x000B, NPERR_NO_ERROR, true}, Case{0x0008, NPERR_NO_ERROR, false}}) {
        // The browser's table may come with an event handler of its own:
        // the plug-in has none and says so.
        NPPluginFuncs table{};
        // Set to something other than null on purpose: in a zeroed table the null check below
        // would pass even if the plug-in never touched the field.
        table.event = [](NPP, void*) -> std::int16_t { return 1; };
        // The table is handed over before the browser's version is known, and initialize gets only
        // the browser's table. The urlnotify entry can therefore depend on the version only if the
        // plug-in keeps this pointer, so the table must stay alive until initialize has returned.
        ASSERT_EQ(entryPoints(&table), NPERR_NO_ERROR);
        EXPECT_EQ(table.version, 9);
        EXPECT_EQ(table.event, nullptr);
        for (const void* f : {(const void*)table.newp, (const void*)table.destroy, (const void*)table.setwindow,
                              (const void*)table.newstream, (const void*)table.destroystream, (const void*)table.asfile,
                              (const void*)table.writeready, (const void*)table.write, (const void*)table.print})
            EXPECT_NE(f, nullptr);
        NPNetscapeFuncs browser{};
        browser.version = c.version;
        EXPECT_EQ(initialize(&browser), c.result) << std::hex << c.version;
        EXPECT_EQ(table.urlnotify != nullptr, c.urlNotify) << std::hex << c.version;
        // Shutdown succeeds in each round, also after the initialize that was refused for its
        // version.
        EXPECT_EQ(shutdown(), NPERR_NO_ERROR);
    }

    NPPluginFuncs table{};
    entryPoints(&table);
    // A zeroed instance carries no private data, as if newp had never run on it. The calls below
    // pass either this or a null instance, and the calls that need a player must refuse both.
    NPP_t instance{};
    NPStream stream{};
    EXPECT_EQ(table.newp(nullptr, nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(table.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(table.setwindow(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(table.newstream(&instance, nullptr, &stream, 0, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(table.destroystream(nullptr, &stream, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
    // Without a player the plug-in still offers room for a very large block, and write then
    // reports its whole length as taken. The buffer is null, so the write must not read it.
    EXPECT_EQ(table.writeready(&instance, &stream), 0x0FFFFFFF);
    EXPECT_EQ(table.write(&instance, &stream, 0, 123, nullptr), 123) << "all of a block is consumed";
    NPPrint full{};
    // pluginPrinted starts at 1, so the 0 expected afterwards can only have been written by the
    // plug-in.
    full.mode = NP_FULL;
    full.print.fullPrint.pluginPrinted = 1;
    table.print(&instance, &full);
    EXPECT_EQ(full.print.fullPrint.pluginPrinted, 0) << "the browser prints a full page itself";
}

// GoogleTest builds a new fixture for each test, so the registry member exists before SetUp and
// outlives TearDown. Only the engine's library carries state from one test to the next.
class Npql : public ::testing::Test {
protected:
    // The backend is chosen here because it has to be in place before the test body creates its
    // first window.
    void SetUp() override { WinSetBackend(WinBackend::Headless); }
    // The render engines and plug-ins a test's player listed stay listed
    // for the life of the engine's library: the next test starts without.
    void TearDown() override {
        // This also runs after a failed assertion. The unregistered test depends on it: it expects
        // a render engine count of 0, which engines listed by an earlier test would spoil.
        QzUnbindRenderEngine();
        QzGetSaveLoadManager()->Reset();
    }
    // The browser, with the control registered in the build's folder.
    std::unique_ptr<hosts::PluginBrowser> Browser(bool registered = true) {
        // The registration has to be there by the time Embed looks for the player folder. Passing
        // false leaves the registry as the fixture made it.
        if (registered) RegisterControlAt(Bin() + "ZelkAX.so");
        hosts::PluginBrowser::Options o;
        auto b = std::make_unique<hosts::PluginBrowser>(Module(), o);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value
        // and do not compile in a function that returns one.
        EXPECT_TRUE(b->Loaded());
        return b;
    }
    // Opens a stream straight through the plug-in's table; answers the
    // stream type it asked for.
    std::uint16_t NewStream(hosts::PluginBrowser& b, NPStream& stream) {
        // Starts as NP_NORMAL so that an answer of NP_ASFILE must come from the plug-in.
        std::uint16_t type = NP_NORMAL;
        char mime[] = "application/x-zelk";
        EXPECT_EQ(b.PluginTable().newstream(b.Instance(), mime, &stream, 0, &type), NPERR_NO_ERROR);
        return type;
    }
    zelktest::PrivateRegistry registry_;
};

TEST_F(Npql, TheRegisteredControlsFolderIsThePlayerFolder) {
    auto b = Browser();
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    EXPECT_EQ(RenderContexts(), 1) << "render engines found in the control's folder";
    HWND player = b->PlayerWindow();
    ASSERT_NE(player, nullptr);
    char cls[64] = {};
    GetClassName(player, cls, sizeof cls);
    EXPECT_STREQ(cls, "ZELKRENDERWINDOW");
    RECT r{};
    GetClientRect(player, &r);
    // The client area starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    // Fatal, since front() on an empty list is undefined behaviour.
    ASSERT_FALSE(b->StatusTexts().empty());
    EXPECT_EQ(b->StatusTexts().front(), "Initializing zelk...");
}

TEST_F(Npql, UnregisteredItLoadsNothingFromTheWorkingDirectoryAndPaintsWhiteFramed) {
    // A working directory that holds render engines and building blocks.
    zelktest::TempDir cwd;
    // The links make real engines reachable by relative path. In an empty folder the zero counts
    // below would prove nothing about where the plug-in looks.
    fs::create_directory_symlink(zelktest::BinDir() / "RenderEngines", cwd / "RenderEngines");
    fs::create_directory_symlink(zelktest::BinDir() / "BuildingBlocks", cwd / "Behs");
    const fs::path before = fs::current_path();
    fs::current_path(cwd.Path());
    auto b = Browser(false);
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    // The working directory belongs to the whole process, so it is put back as soon as Embed has
    // done its search, before the temporary folder goes away.
    fs::current_path(before);
    EXPECT_EQ(QzGetRenderEngineCount(), 0);
    EXPECT_EQ(RenderContexts(), 0);
    HWND player = b->PlayerWindow();
    ASSERT_NE(player, nullptr);
    // UpdateWindow sends the paint at once, without a message loop, so the pixels read next are
    // those of a finished paint.
    InvalidateRect(player, nullptr, TRUE);
    UpdateWindow(player);
    const playertest::Pixels p = playertest::ReadClient(player);
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(p.At(0, 0), 0x7D7D7Du) << "framed";
    EXPECT_EQ(p.At(160, 120), 0xFFFFFFu) << "white, no picture";
}

TEST_F(Npql, StreamsFromAddressesPlayTheTransitionFirstFileUrlsDoNot) {
    struct Case {
        const char* url;
        bool transition;
    };
    // The first two addresses differ only in the case of the scheme: both must count as files.
    // Each case has a browser of its own, so no level is left from the one before.
    for (const Case& c :
         {Case{"FILE:///nowhere/x.qcp", false}, Case{"file:///nowhere/x.qcp", false}, Case{"http://h/p/x.qcp", true}}) {
        auto b = Browser();
        ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
        NPStream stream{};
        stream.url = c.url;
        stream.end = 200;
        EXPECT_EQ(NewStream(*b, stream), NP_ASFILE) << c.url;
        EXPECT_EQ(CurrentLevelName(), c.transition ? sample::kLoadingLevel : "") << c.url;
        if (c.transition) {
            // Progress is the fraction at the start of each block.
            b->PluginTable().write(b->Instance(), &stream, 50, 20, nullptr);
            // 50 of 200 bytes gives 0.25. Had the block's own 20 bytes been counted, it would be
            // 0.35.
            EXPECT_FLOAT_EQ(Progress(), 0.25f);
            // The copy differs only in its length. Offset 150 would give 0.75 if the plug-in used
            // the length of the first stream, so an unchanged 0.25 shows that it reads the stream
            // it is passed and skips a length of 0.
            NPStream unknown = stream;
            unknown.end = 0;
            b->PluginTable().write(b->Instance(), &unknown, 150, 20, nullptr);
            EXPECT_FLOAT_EQ(Progress(), 0.25f) << "no length, no progress";
            // The finished file is handed over by path, and the sample's level replaces the
            // transition before the call returns; nothing is pumped in between.
            b->PluginTable().asfile(b->Instance(), &stream, (Bin() + "sample.qcp").c_str());
            EXPECT_EQ(CurrentLevelName(), sample::kSampleLevel);
        }
        b->Destroy();
        EXPECT_EQ(RenderContexts(), 0) << "the engine ends with the instance";
    }
}

// The textures, sounds and movies a composition names are resolved and
// checked by its page's rule before anything is opened or fetched.
TEST_F(Npql, TheFilesACompositionNamesFollowItsPagesRule) {
    // Registered by hand because Browser() uses default options, and these browsers each need a
    // page address.
    RegisterControlAt(Bin() + "ZelkAX.so");
    hosttest::NamedFiles files;
    struct Page {
        std::string page, composition;
        void (hosttest::NamedFiles::*expect)();
    };
    // Both pages use the same servers, and the web page's requests stay in their counts. That is
    // why the local page's rule compares the count before and after instead of expecting 0.
    for (const Page& p :
         {Page{files.WebPage(), files.WebComposition(), &hosttest::NamedFiles::ExpectWebPageRule},
          Page{files.LocalPage(), files.LocalComposition(), &hosttest::NamedFiles::ExpectLocalPageRule}}) {
        hosts::PluginBrowser::Options o;
        o.page = p.page;
        hosts::PluginBrowser b(Module(), o);
        ASSERT_EQ(b.Embed(), NPERR_NO_ERROR);
        ASSERT_TRUE(b.OpenStream(p.composition));
        // OpenStream only starts the download. The browser has to be pumped along with the window
        // messages until the sample's level replaces the transition; probing earlier would test
        // the wrong player state.
        ASSERT_TRUE(playertest::PumpUntil([&] {
            b.Pump();
            return CurrentLevelName() == sample::kSampleLevel;
        }));
        (files.*p.expect)();
        b.Destroy();
    }
}

TEST_F(Npql, ProgressAndClicksWaitForTheEngineLock) {
    auto b = Browser();
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    NPStream stream{};
    stream.url = "http://h/p/x.qcp";
    stream.end = 200;
    NewStream(*b, stream);
    ASSERT_EQ(CurrentLevelName(), sample::kLoadingLevel);
    HWND player = b->PlayerWindow();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"NPP_Write", [&] { b->PluginTable().write(b->Instance(), &stream, 100, 10, nullptr); }},
        {"double click", [&] { SendMessage(player, WM_LBUTTONDBLCLK, 0, MAKELPARAM(160, 120)); }},
    };
    for (const auto& [what, call] : cases) {
        std::atomic<bool> inside{false}, left{false};
        // Another thread inside the engine, as the render thread in a frame.
        std::thread engine([&] {
            // The flag is raised only once the lock is held; otherwise the main thread could make
            // its call first and never meet the lock.
            EngineLock lock;
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Set while the lock is still held, since the lock is released at the end of the
            // lambda. A call that waited therefore finds it true, and one that did not wait
            // returns during the 300 ms and finds it false.
            left = true;
        });
        while (!inside) std::this_thread::yield();
        call();
        // A non-fatal check, so the join below is always reached: destroying a thread that was not
        // joined ends the process.
        EXPECT_TRUE(left) << what << " ran while another thread was inside the engine";
        engine.join();
    }
    // The write at offset 100 of 200 waited but was not dropped: 100 / 200 = 0.5.
    EXPECT_FLOAT_EQ(Progress(), 0.5f);
}

TEST_F(Npql, ANetworkErrorOrUserBreakShowsUnable) {
    struct Case {
        NPReason reason;
        bool fails;
    };
    for (const Case& c : {Case{NPRES_DONE, false}, Case{NPRES_NETWORK_ERR, true}, Case{NPRES_USER_BREAK, true}}) {
        auto b = Browser();
        ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
        NPStream stream{};
        stream.url = "http://h/p/x.qcp";
        NewStream(*b, stream);
        ASSERT_EQ(RenderContexts(), 1);
        ASSERT_NE(b->PluginTable().urlnotify, nullptr);
        b->PluginTable().urlnotify(b->Instance(), stream.url, c.reason, nullptr);
        // A failure ends the engine but leaves the player window, which the plug-in then paints
        // itself. NPRES_DONE changes nothing.
        EXPECT_EQ(RenderContexts(), c.fails ? 0 : 1) << c.reason;
        if (c.fails) {
            HWND player = b->PlayerWindow();
            UpdateWindow(player);
            const playertest::Pixels p = playertest::ReadClient(player);
            // The expected colours are read from the picture file itself, so the test holds for
            // whatever picture is there.
            HBITMAP bmp = static_cast<HBITMAP>(
                LoadImageA(nullptr, (Bin() + "unable.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
            ASSERT_NE(bmp, nullptr);
            HDC dc = CreateCompatibleDC(nullptr);
            // The offsets used below are (320 - 240) / 2 = 40 and (240 - 80) / 2 = 80, so the
            // picture's point 10, 10 is expected at 50, 90 in the window.
            HGDIOBJ old = SelectObject(dc, bmp);
            // 240 by 80, centred in 320 by 240.
            for (POINT at : {POINT{10, 10}, POINT{120, 40}, POINT{200, 70}})
                EXPECT_EQ(p.At(40 + at.x, 80 + at.y), playertest::Rgb(GetPixel(dc, at.x, at.y))) << at.x;
            // The bitmap has to leave the device context before it is deleted, as GDI does not
            // delete a bitmap that is still selected.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bmp);
            EXPECT_EQ(p.At(0, 0), 0x7D7D7Du);
        }
    }
}

TEST_F(Npql, TheBrowserWindowsPaintsAreValidated) {
    auto b = Browser();
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    HWND page = b->Window();
    InvalidateRect(page, nullptr, TRUE);
    RECT r{};
    // Checked first so that the empty update region after pumping is known to come from the paint
    // handler.
    EXPECT_TRUE(GetUpdateRect(page, &r, FALSE));
    WinPumpMessages();
    EXPECT_FALSE(GetUpdateRect(page, &r, FALSE));
    // WM_PAINT is generated for as long as an update region remains, so a handler that did not
    // validate it would be sent the message again without end.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, page, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "the paint queue is empty";
}

// The context menu offers the player's commands only once the composition
// has arrived; a press and its release send one click, and a release
// without a press sends none.
TEST_F(Npql, TheMenuWaitsForTheCompositionAndAPressSendsOneClick) {
    auto b = Browser();
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    HWND player = b->PlayerWindow();
    RECT screen{};
    GetWindowRect(player, &screen);
    // The middle of the player in screen coordinates, as SetCursorPos expects. The clicks below
    // rely on it, because the scene's cube is there.
    SetCursorPos((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
    // Pause, Reset, Fullscreen and Play: whether each is grayed.
    auto grayedInMenu = [&] {
        // Filled only while a menu is open, with four entries for each menu. Comparing with a
        // vector of exactly four thus also proves that one menu opened.
        std::vector<bool> grayed;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            auto menu = reinterpret_cast<HMENU>(SendMessage(s.window, MN_GETHMENU, 0, 0));
            for (UINT id : {105u, 106u, 107u, 108u})
                grayed.push_back((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0);
            return FALSE;
        });
        SendMessage(player, WM_RBUTTONUP, 0, 0);
        // The script holds a reference to the local list, so it has to be removed before this
        // function returns.
        WinSetModalScript({});
        return grayed;
    };
    NPStream stream{};
    stream.url = "http://h/p/x.qcp";
    stream.end = 200;
    NewStream(*b, stream);
    EXPECT_EQ(grayedInMenu(), std::vector<bool>(4, true)) << "the transition plays: nothing to command yet";
    b->PluginTable().asfile(b->Instance(), &stream, (Bin() + "sample.qcp").c_str());
    ASSERT_EQ(CurrentLevelName(), sample::kSampleLevel);
    EXPECT_EQ(grayedInMenu(), std::vector<bool>(4, false));

    // Paused on a drawn frame, the turning cube under the cursor.
    SendMessage(player, WM_COMMAND, 106, 0);
    // The later checks compare with this number rather than 0, as messages may have been posted
    // before.
    const int before = QzGetMessageManager()->GetPostedCount();
    SendMessage(player, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(QzGetMessageManager()->GetPostedCount(), before) << "a release without a press";
    SendMessage(player, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    SendMessage(player, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(QzGetMessageManager()->GetPostedCount(), before + 1);
    SendMessage(player, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(QzGetMessageManager()->GetPostedCount(), before + 1) << "the click was sent once";
    // A new stream plays the transition again, and the commands wait for
    // its composition.
    NPStream next{};
    next.url = "http://h/p/y.qcp";
    next.end = 200;
    NewStream(*b, next);
    EXPECT_EQ(grayedInMenu(), std::vector<bool>(4, true));
    b->Destroy();
}

TEST_F(Npql, WindowsOfAnInstance) {
    auto b = Browser();
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    HWND page = b->Window();
    HWND player = b->PlayerWindow();
    // Taken after Embed, so this is the procedure the plug-in installed on the browser's window.
    const LONG_PTR subclassed = GetWindowLongPtr(page, GWLP_WNDPROC);
    EXPECT_NE(subclassed, reinterpret_cast<LONG_PTR>(&DefWindowProc));
    EXPECT_NE(GetProp(page, "instance->pdata"), nullptr);
    // The render window follows the page window's size.
    SendMessage(page, WM_SIZE, 0, MAKELPARAM(200, 100));
    // MAKELPARAM(200, 100) packs the width in the low word and the height in the high one. The
    // page window itself was not resized, so the size found here came from the message.
    RECT client{};
    GetClientRect(player, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    // The same window again only repaints.
    EXPECT_EQ(b->SetWindow(page), NPERR_NO_ERROR);
    EXPECT_EQ(GetWindowLongPtr(page, GWLP_WNDPROC), subclassed);
    EXPECT_EQ(b->PlayerWindow(), player);
    // No window: the page gets its procedure back, the player stays.
    EXPECT_EQ(b->SetWindow(nullptr), NPERR_NO_ERROR);
    // Had the repeated SetWindow saved the plug-in's own procedure as the former one, that would
    // be found here instead of DefWindowProc.
    EXPECT_EQ(GetWindowLongPtr(page, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProc));
    EXPECT_EQ(GetProp(page, "instance->pdata"), nullptr);
    EXPECT_TRUE(IsWindow(player));
    EXPECT_EQ(RenderContexts(), 1);
}

// An instance destroyed after its window was taken away ends its player,
// its render window and the engine all the same.
TEST_F(Npql, ADestroyAfterANullWindowEndsThePlayer) {
    auto b = Browser();
    ASSERT_EQ(b->Embed(), NPERR_NO_ERROR);
    // Both handles are taken while the instance is whole, since the checks after Destroy ask about
    // these very windows.
    HWND page = b->Window();
    HWND player = b->PlayerWindow();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(b->SetWindow(nullptr), NPERR_NO_ERROR);
    ASSERT_TRUE(IsWindow(player));
    // Taking the window away has already removed the page's property and procedure, so the player
    // must be found through the instance alone.
    EXPECT_EQ(b->Destroy(), NPERR_NO_ERROR);
    EXPECT_FALSE(IsWindow(player));
    EXPECT_EQ(RenderContexts(), 0);
    EXPECT_TRUE(IsWindow(page)) << "the page's window is the browser's";
    EXPECT_EQ(GetWindowLongPtr(page, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProc));
}

}  // namespace
