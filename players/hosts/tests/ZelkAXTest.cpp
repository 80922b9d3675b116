// The ActiveX player control embedded as a container embeds it: its
// registration, its dispatch interface, where it looks for a composition
// and which names a page may make it load, download progress, script
// methods and the property page.
#include <gtest/gtest.h>

#include <fstream>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "HostTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzMessageManager.h"
#include "SampleScene.h"
#include "ZelkAXIds.h"
#include "com/comcat.h"
#include "com/comreg.h"
#include "hosts/ControlContainer.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmenu.h"
#include "win/winmodal.h"
#include "zelktest/HttpServer.h"
#include "zelktest/PrivateRegistry.h"

namespace fs = std::filesystem;
using namespace zelkax;
using hosttest::Bin;
using hosttest::CurrentLevelName;
using hosttest::RenderContexts;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> TopKeys(HKEY root) {
    std::set<std::string> keys;
    char name[512];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(root, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        keys.insert(name);
    }
    return keys;
}

// Lets the server's held transfers go should Done() not come within 15
// seconds (half the stall limit), so that a test of a wait that must not
// happen still ends when it does; Done() says whether it had to.
class Rescue {
public:
    explicit Rescue(zelktest::HttpServer& server)
        : thread_([this, &server] {
              std::unique_lock<std::mutex> g(lock_);
              if (changed_.wait_for(g, std::chrono::seconds(15), [this] { return done_; })) return;
              rescued_ = true;
              server.Release();
          }) {}
    ~Rescue() { Done(); }
    bool Done() {
        {
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        return rescued_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false, rescued_ = false;
    std::thread thread_;
};

class ZelkAX : public ::testing::Test {
protected:
    void SetUp() override {
        WinSetBackend(WinBackend::Headless);
        ax_ = std::make_unique<hosts::ControlContainer>(Bin() + "ZelkAX.so");
        ASSERT_EQ(ax_->RegisterResult(), S_OK);
    }
    void TearDown() override { ax_.reset(); }
    // Embeds the control on a page with the object tag's parameters.
    void Embed(const std::string& page, const std::map<std::string, std::string>& parameters) {
        ASSERT_EQ(ax_->Embed(page, parameters, 320, 240), S_OK);
        ASSERT_NE(ax_->PlayerWindow(), nullptr);
    }
    bool WaitLevel(const std::string& name, int timeoutMs = 20000) {
        return playertest::PumpUntil([&] { return CurrentLevelName() == name; }, timeoutMs);
    }
    std::string Page(const std::string& path = "p/page.html") { return server_.Url(path); }

    zelktest::PrivateRegistry registry_;
    zelktest::TempDir cache_;
    zelktest::ScopedEnv cacheEnv_{"ZELK_CACHE_DIR", cache_.Path().string()};
    zelktest::HttpServer server_;
    std::unique_ptr<hosts::ControlContainer> ax_;
};

TEST_F(ZelkAX, RegistrationWritesItsKeysAndUnregistrationLeavesTheMimeType) {
    const std::string ctrl = std::string("CLSID\\") + kControlClsidText;
    const std::string page = "CLSID\\" + zcom::GuidToString(kPageClsid);
    const std::string module = Bin() + "ZelkAX.so";
    const std::pair<std::string, std::string> values[] = {
        {ctrl, "Zelk ActiveX Control"},
        {ctrl + "\\InProcServer32", module},
        {ctrl + "\\ProgID", kControlProgId},
        {ctrl + "\\MiscStatus\\1", "131473"},
        {ctrl + "\\TypeLib", zcom::GuidToString(kLibid)},
        {ctrl + "\\Version", "1.0"},
        {std::string(kControlProgId) + "\\CLSID", kControlClsidText},
        {page, "ZelkAX Property Page"},
        {page + "\\InProcServer32", module},
    };
    for (const auto& [key, text] : values) EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, key, nullptr), text) << key;
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, ctrl + "\\InProcServer32", "ThreadingModel"), "Apartment");
    const std::string mime = "MIME\\DataBase\\Content Type\\application/x-zelk";
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, mime, "Extension"), ".qcp");
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, mime, "CLSID"), kControlClsidText);
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, ".qcp", "Content Type"), "application/x-zelk");
    EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, ctrl + "\\EnableFullPage\\.qcp"));
    for (const CATID& c : {CATID_SafeForScripting, CATID_SafeForInitializing})
        EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, ctrl + "\\Implemented Categories\\" + zcom::GuidToString(c)));
    EXPECT_EQ(
        zcom::KeyText(HKEY_CLASSES_ROOT, "Component Categories\\" + zcom::GuidToString(CATID_SafeForScripting), "409"),
        "Controls that are safely scriptable");
    EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + zcom::GuidToString(kLibid)));

    using RegisterFn = HRESULT (*)();
    auto unreg = reinterpret_cast<RegisterFn>(GetProcAddress(ax_->Module(), "DllUnregisterServer"));
    ASSERT_EQ(unreg(), S_OK);
    for (const std::string& gone :
         {ctrl, page, std::string(kControlProgId), std::string(kPageProgId), "TypeLib\\" + zcom::GuidToString(kLibid)})
        EXPECT_FALSE(zcom::KeyExists(HKEY_CLASSES_ROOT, gone)) << gone;
    EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, mime));
    EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, ".qcp"));
    // What stays besides them are the shared category names.
    EXPECT_EQ(TopKeys(HKEY_CLASSES_ROOT),
              (std::set<std::string>{".qcp", "CLSID", "Component Categories", "Interface", "MIME", "TypeLib"}));
    EXPECT_EQ(TopKeys([] {
                  HKEY k = nullptr;
                  RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID", &k);
                  return k;
              }()),
              std::set<std::string>{});
}

TEST_F(ZelkAX, TheDispatchInterfaceByNameAndId) {
    const std::pair<const char16_t*, DISPID> names[] = {
        {u"UseLoadingTransition", 1},
        {u"FileToLoad", 2},
        {u"TransitionFile", 3},
        {u"Load", 4},
        {u"Play", 5},
        {u"Pause", 6},
        {u"Reset", 7},
        {u"GoFullScreen", 8},
        {u"StopFullScreen", 9},
        {u"IsFullScreen", 10},
        {u"GetPercentDownloaded", 11},
        {u"Save", 12},
        {u"GetObjectID", 13},
        {u"LaunchObjectScript", 14},
        {u"LaunchScene", 15},
        {u"SendMessageToObject", 16},
        {u"SetAttribute", 17},
        {u"GetAttribute", 18},
    };
    Embed("", {});
    for (const auto& [name, id] : names) {
        std::u16string n = name;
        LPOLESTR list[] = {n.data()};
        DISPID got = 0;
        ASSERT_EQ(ax_->Control()->GetIDsOfNames(GUID_NULL, list, 1, 0x409, &got), S_OK);
        EXPECT_EQ(got, id);
    }
    std::u16string unknown = u"Rewind";
    LPOLESTR list[] = {unknown.data()};
    DISPID got = 0;
    EXPECT_EQ(ax_->Control()->GetIDsOfNames(GUID_NULL, list, 1, 0x409, &got), DISP_E_UNKNOWNNAME);
    // Properties as constructed.
    VARIANT v;
    ASSERT_EQ(ax_->Call(kDispTransitionFile, {}, &v, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(zcom::BstrText(v.bstrVal), "loading.qcp");
    VariantClear(&v);
    ASSERT_EQ(ax_->Call(kDispUseLoadingTransition, {}, &v, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_NE(v.boolVal, 0);
    VariantClear(&v);
    EXPECT_FALSE(ax_->CallBool(kDispIsFullScreen));
    EXPECT_EQ(ax_->CallLong(kDispGetPercentDownloaded), 0);
    // An id the control does not have fails, and the container's helpers
    // answer nothing for it.
    constexpr DISPID kNoSuchId = 99;
    EXPECT_EQ(ax_->Call(kNoSuchId, {}, &v), DISP_E_MEMBERNOTFOUND);
    EXPECT_FALSE(ax_->CallBool(kNoSuchId));
    EXPECT_EQ(ax_->CallLong(kNoSuchId), -1);
    EXPECT_EQ(ax_->CallText(kNoSuchId), "");
}

TEST_F(ZelkAX, PercentDownloadedOfTheRunningDownload) {
    const std::string body(200, 'q');
    zelktest::HttpServer::Resource known{body};
    known.holdAfter = 50;
    server_.Serve("/p/known.qcp", known);
    Embed(Page(), {{"FileToLoad", server_.Url("p/known.qcp")}});
    ASSERT_TRUE(server_.WaitHeld("/p/known.qcp", 10000));
    EXPECT_TRUE(playertest::PumpUntil([&] { return ax_->CallLong(kDispGetPercentDownloaded) == 25; }, 10000))
        << ax_->CallLong(kDispGetPercentDownloaded);
    server_.Release();
    // Not a composition: the player shows it could not load it.
    EXPECT_TRUE(playertest::PumpUntil([&] { return RenderContexts() == 0; }, 10000));
}

TEST_F(ZelkAX, PercentDownloadedIsZeroWithoutATotal) {
    zelktest::HttpServer::Resource unknown{std::string(200, 'q')};
    unknown.sendLength = false;
    unknown.holdAfter = 50;
    server_.Serve("/p/unknown.qcp", unknown);
    Embed(Page(), {{"FileToLoad", server_.Url("p/unknown.qcp")}});
    ASSERT_TRUE(server_.WaitHeld("/p/unknown.qcp", 10000));
    playertest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(ax_->CallLong(kDispGetPercentDownloaded), 0);
    server_.Release();
}

TEST_F(ZelkAX, OnlySrcLoadsWhatItNamesFileToLoadWinsOverIt) {
    Embed("", {{"SRC", Bin() + "sample.qcp"}});
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
    EXPECT_TRUE(playertest::PumpUntil([&] { return ax_->CallLong(kDispGetPercentDownloaded) == 0; }, 5000))
        << "0 once the composition is loaded";
    ax_->Close();
    EXPECT_EQ(RenderContexts(), 0);
    ax_->Embed("",
               {{"FileToLoad", Bin() + "loading.qcp"}, {"SRC", Bin() + "sample.qcp"}, {"UseLoadingTransition", "0"}},
               320, 240);
    EXPECT_TRUE(WaitLevel(sample::kLoadingLevel));
    playertest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(CurrentLevelName(), sample::kLoadingLevel);
}

// A script that names the file before the control has its engine leaves it
// for the start to load.
TEST_F(ZelkAX, AFileNamedBeforeTheEngineStartsLoadsWhenItStarts) {
    ASSERT_EQ(ax_->Embed("", {{"UseLoadingTransition", "0"}}, 320, 240,
                         [](hosts::ControlContainer& c) {
                             EXPECT_EQ(c.Put(kDispFileToLoad, hosts::Text(Bin() + "sample.qcp")), S_OK);
                         }),
              S_OK);
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
}

// A page's relative name is the page's, even when a file of that name lies
// beside the control; a container that is no page finds it there.
TEST_F(ZelkAX, APagesRelativeNameIsThePagesWithoutAPageItIsLookedForBesideTheControl) {
    server_.Serve("/p/sample.qcp", ReadFile(Bin() + "sample.qcp"));
    Embed(Page(), {{"FileToLoad", "sample.qcp"}});
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
    EXPECT_EQ(server_.Requests("/p/sample.qcp"), 1) << "taken relative to the page";
    ax_->Close();
    Embed("", {{"FileToLoad", "sample.qcp"}});
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
    EXPECT_EQ(server_.Requests("/p/sample.qcp"), 1) << "found beside the control";
}

// A transition that cannot be had leaves the composition to play alone,
// and the control says so on its console.
TEST_F(ZelkAX, AMissingTransitionFilePlaysTheCompositionWithoutIt) {
    server_.Serve("/p/sample.qcp", ReadFile(Bin() + "sample.qcp"));
    for (const char* transition : {"missing.qcp", "../loading.qcp"}) {
        zelktest::TempDir cache;
        zelktest::ScopedEnv env("ZELK_CACHE_DIR", cache.Path().string());
        zsys::DebugOutputCapture console;
        Embed(Page(), {{"FileToLoad", "sample.qcp"}, {"UseLoadingTransition", "1"}, {"TransitionFile", transition}});
        EXPECT_TRUE(WaitLevel(sample::kSampleLevel)) << transition;
        EXPECT_NE(console.Text().find(std::string("the loading transition \"") + transition +
                                      "\" could not be loaded; the composition plays without it"),
                  std::string::npos)
            << console.Text();
        ax_->Close();
    }
}

// The textures, sounds and movies a composition names are resolved and
// checked by its page's rule before anything is opened or fetched.
TEST_F(ZelkAX, TheFilesACompositionNamesFollowItsPagesRule) {
    hosttest::NamedFiles files;
    Embed(files.WebPage(), {{"FileToLoad", files.WebComposition()}});
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    files.ExpectWebPageRule();
    ax_->Close();
    Embed(files.LocalPage(), {{"FileToLoad", files.LocalComposition()}});
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    files.ExpectLocalPageRule();
}

TEST_F(ZelkAX, NamesAPageMayNotUseAreRefusedAsUnable) {
    server_.Serve("/x.qcp", ReadFile(Bin() + "sample.qcp"));
    for (const std::string& name :
         {std::string("/etc/x.qcp"), std::string("../x.qcp"), std::string("http://other/x.qcp"),
          std::string("file://") + Bin() + "sample.qcp", Bin() + "sample.qcp"}) {
        Embed(Page(), {{"FileToLoad", name}});
        EXPECT_TRUE(playertest::PumpUntil([] { return RenderContexts() == 0; }, 10000)) << name;
        const playertest::Pixels p = playertest::ReadClient(ax_->PlayerWindow());
        ASSERT_EQ(p.width, 320);
        EXPECT_EQ(p.At(0, 0), 0x969696u) << name << ": framed, the control's grey";
        EXPECT_NE(p.At(160, 120), 0u) << name << ": a picture, not the black of a missing one";
        EXPECT_EQ(server_.Requests("/x.qcp"), 0) << name;
        ax_->Close();
    }
    // The same names from a local page load.
    Embed("", {{"FileToLoad", Bin() + "sample.qcp"}});
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
}

TEST_F(ZelkAX, ANewLoadAbortsTheRunningDownloadAndKeepsItsOwn) {
    zelktest::HttpServer::Resource held{std::string(100000, 'q')};
    held.holdAfter = 1000;
    server_.Serve("/p/held.qcp", held);
    server_.Serve("/p/sample.qcp", ReadFile(Bin() + "sample.qcp"));
    Embed(Page(), {{"FileToLoad", server_.Url("p/held.qcp")}});
    ASSERT_TRUE(server_.WaitHeld("/p/held.qcp", 10000));
    ASSERT_TRUE(playertest::PumpUntil([&] { return ax_->CallLong(kDispGetPercentDownloaded) == 1; }, 10000));
    // The second download neither shares the first one's file nor its
    // progress, and the first one's end (aborted) does not stop the player.
    EXPECT_TRUE(ax_->CallBool(kDispLoad, {hosts::Text(server_.Url("p/sample.qcp"))}));
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
    server_.Release();
    playertest::PumpUntil([] { return false; }, 500);
    EXPECT_EQ(RenderContexts(), 1);
    EXPECT_EQ(CurrentLevelName(), sample::kSampleLevel);
    EXPECT_EQ(ax_->CallLong(kDispGetPercentDownloaded), 0);
}

// Without a transition, a Load during a download starts no second one: the
// running download ends, and the file asked for last is fetched and loaded
// in place of what it brought.
TEST_F(ZelkAX, ALoadWithoutTransitionDuringADownloadLoadsTheNewerFileAfterIt) {
    zelktest::HttpServer::Resource held{std::string(100000, 'q')};
    held.holdAfter = 1000;
    server_.Serve("/p/held.qcp", held);
    server_.Serve("/p/sample.qcp", ReadFile(Bin() + "sample.qcp"));
    Embed(Page(), {{"FileToLoad", server_.Url("p/held.qcp")}, {"UseLoadingTransition", "0"}});
    ASSERT_TRUE(server_.WaitHeld("/p/held.qcp", 10000));
    EXPECT_TRUE(ax_->CallBool(kDispLoad, {hosts::Text(server_.Url("p/sample.qcp"))}));
    playertest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(server_.Requests("/p/sample.qcp"), 0) << "no second download while the first runs";
    server_.Release();
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
    EXPECT_EQ(server_.Requests("/p/sample.qcp"), 1);
    playertest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(RenderContexts(), 1) << "the first file, not a composition, was not loaded";
    EXPECT_EQ(CurrentLevelName(), sample::kSampleLevel);
}

// A render thread that waits in the download of a movie its composition
// names (the page's server took the request and never answers) does not
// hold the thread's ending: the download is given up and the control closes. Should the
// close hang, the server answers after 15 seconds (half the stall limit)
// so that the test ends.
TEST_F(ZelkAX, TheStopGivesUpAMovieThatNeverComes) {
    zelktest::TempDir dir;
    ASSERT_TRUE(hosttest::SaveMovieComposition(dir / "movie.qcp", "m.avi"));
    server_.Serve("/p/movie.qcp", ReadFile((dir / "movie.qcp").string()));
    zelktest::HttpServer::Resource silent{"never sent"};
    silent.silent = true;
    server_.Serve("/p/m.avi", silent);
    Embed(Page(), {{"FileToLoad", "movie.qcp"}, {"UseLoadingTransition", "0"}});
    ASSERT_TRUE(playertest::PumpUntil([&] { return server_.Requests("/p/m.avi") > 0; }));
    Rescue rescue(server_);
    ax_->Close();
    EXPECT_FALSE(rescue.Done()) << "the close waited for the movie";
    EXPECT_EQ(RenderContexts(), 0);
}

TEST_F(ZelkAX, ScriptMethodsOnTheComposition) {
    Embed("", {{"FileToLoad", Bin() + "sample.qcp"}});
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    const long cube = ax_->CallLong(kDispGetObjectID, {hosts::Text(sample::kTurningEntity)});
    EXPECT_GT(cube, 0);
    EXPECT_EQ(ax_->CallLong(kDispGetObjectID, {hosts::Text("No Such Object")}), 0);
    {
        EngineLock lock;
        QzGetAttributeManager()->RegisterNewAttributeType("Note", QzGUID{0x6BD010E2, 0x115617EA}, QZCID_BEOBJECT, 0);
    }
    const std::string before = ax_->CallText(kDispGetAttribute, {hosts::Long(cube), hosts::Text("Note")});
    EXPECT_EQ(before, "");
    EXPECT_FALSE(ax_->CallBool(kDispSetAttribute, {hosts::Long(cube), hosts::Text("No Such Type"), hosts::Text("1")}));
    {
        EngineLock lock;
        auto* o = static_cast<QzBeObject*>(QzGetObject(static_cast<QZ_ID>(cube)));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(QzObjectAttributes::GetAttributeParameter(o, "No Such Type"), nullptr) << "nothing added";
    }
    std::string longText(10000, ' ');
    for (std::size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<char>('a' + i % 26);
    EXPECT_TRUE(ax_->CallBool(kDispSetAttribute, {hosts::Long(cube), hosts::Text("Note"), hosts::Text(longText)}));
    EXPECT_EQ(ax_->CallText(kDispGetAttribute, {hosts::Long(cube), hosts::Text("Note")}), longText) << "whole";
    EXPECT_FALSE(ax_->CallBool(kDispSetAttribute, {hosts::Long(123456), hosts::Text("Note"), hosts::Text("x")}));
    EXPECT_EQ(ax_->CallText(kDispGetAttribute, {hosts::Long(123456), hosts::Text("Note")}), "");
    // Names that match nothing do nothing.
    VARIANT r;
    EXPECT_EQ(ax_->Call(kDispLaunchScene, {hosts::Text("No Such Scene")}, &r), S_OK);
    EXPECT_EQ(
        ax_->Call(kDispLaunchObjectScript, {hosts::Long(cube), hosts::Text("No Such Script"), hosts::Bool(true)}, &r),
        S_OK);
    EXPECT_EQ(ax_->Call(kDispSendMessageToObject, {hosts::Long(0), hosts::Text("OnClick")}, &r), S_OK);
    EXPECT_EQ(CurrentLevelName(), sample::kSampleLevel);
}

// The context menu opens only once a composition has loaded, with its four
// commands enabled.
TEST_F(ZelkAX, TheMenuOpensOnceTheCompositionHasLoaded) {
    Embed("", {});
    HWND player = ax_->PlayerWindow();
    // Whether each of Fullscreen, Play, Pause and Reset is enabled; empty
    // when no menu opened.
    auto menuAtCentre = [&] {
        std::vector<bool> enabled;
        RECT r{};
        GetWindowRect(player, &r);
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            auto menu = reinterpret_cast<HMENU>(SendMessage(s.window, MN_GETHMENU, 0, 0));
            for (UINT id : {32771u, 32773u, 32768u, 32770u})
                enabled.push_back((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0);
            return FALSE;
        });
        SendMessage(player, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(player),
                    MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        WinSetModalScript({});
        return enabled;
    };
    EXPECT_TRUE(menuAtCentre().empty()) << "nothing loaded: no menu";
    VARIANT r;
    ASSERT_EQ(ax_->Call(kDispLoad, {hosts::Text(Bin() + "sample.qcp")}, &r), S_OK);
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    ASSERT_TRUE(playertest::PumpUntil([&] { return !menuAtCentre().empty(); }));
    EXPECT_EQ(menuAtCentre(), std::vector<bool>(4, true));
}

TEST_F(ZelkAX, ScriptCallsAndClicksWaitForTheEngineLock) {
    Embed("", {{"FileToLoad", Bin() + "sample.qcp"}});
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    // Another thread inside the engine (as the render thread is during a
    // frame): the UI thread's calls wait until it leaves.
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"GetObjectID", [&] { ax_->CallLong(kDispGetObjectID, {hosts::Text(sample::kTurningEntity)}); }},
        {"SendMessageToObject",
         [&] {
             ax_->Call(kDispSendMessageToObject, {hosts::Long(1), hosts::Text("x")}, nullptr);
         }},
        {"GetAttribute",
         [&] {
             ax_->CallText(kDispGetAttribute, {hosts::Long(1), hosts::Text("Progress")});
         }},
        {"click", [&] { SendMessage(ax_->PlayerWindow(), WM_LBUTTONUP, 0, MAKELPARAM(160, 120)); }},
    };
    for (const Case& c : cases) {
        std::atomic<bool> inside{false}, left{false};
        std::thread engine([&] {
            EngineLock lock;
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            left = true;
        });
        while (!inside) std::this_thread::yield();
        c.call();
        EXPECT_TRUE(left) << c.what << " ran while another thread was inside the engine";
        engine.join();
    }
}

// A double click sends "OnDblClick" to the object under its point, and
// nothing where no object lies.
TEST_F(ZelkAX, ADoubleClickSendsItsMessageToTheObjectUnderThePoint) {
    Embed("", {{"FileToLoad", Bin() + "sample.qcp"}});
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    HWND player = ax_->PlayerWindow();
    // The floor in the bottom left corner, at a point whose mirror about
    // the diagonal is sky; the sky in the top left corner. Paused once the
    // floor is drawn.
    const POINT onFloor{20, 200}, sky{10, 10};
    auto floorDrawn = [&] {
        const playertest::Pixels p = playertest::ReadClient(player);
        return p.width == 320 && p.height == 240 && p.At(onFloor.x, onFloor.y) != p.At(sky.x, sky.y);
    };
    ASSERT_TRUE(playertest::PumpUntil(floorDrawn));
    SendMessage(player, WM_COMMAND, ID_PAUSE, 0);
    ASSERT_TRUE(floorDrawn());
    const int before = QzGetMessageManager()->GetPostedCount();
    SendMessage(player, WM_LBUTTONDBLCLK, 0, MAKELPARAM(sky.x, sky.y));
    EXPECT_EQ(QzGetMessageManager()->GetPostedCount(), before) << "no object there";
    SendMessage(player, WM_LBUTTONDBLCLK, 0, MAKELPARAM(onFloor.x, onFloor.y));
    EXPECT_EQ(QzGetMessageManager()->GetPostedCount(), before + 1);
}

// A container that is no page plays a transition named by its whole path
// while the composition downloads.
TEST_F(ZelkAX, WithoutAPageATransitionNamedByItsWholePathPlaysDuringTheDownload) {
    zelktest::TempDir elsewhere;
    const std::string transition = (elsewhere.Path() / "intro.qcp").string();
    fs::copy_file(Bin() + "loading.qcp", transition);
    zelktest::HttpServer::Resource held{ReadFile(Bin() + "sample.qcp")};
    held.holdAfter = 1000;
    server_.Serve("/p/held.qcp", held);
    Embed("", {{"FileToLoad", server_.Url("p/held.qcp")}, {"TransitionFile", transition}});
    ASSERT_TRUE(server_.WaitHeld("/p/held.qcp", 10000));
    EXPECT_TRUE(WaitLevel(sample::kLoadingLevel));
    server_.Release();
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
}

// The control's creation waits for no download: a loading transition the
// server holds after its first byte neither keeps the control's window
// from being made nor its calls from being answered. Once it comes it
// plays, then the composition fetched after it. Should the creation wait,
// the server lets the transition go after 15 seconds so that the test ends.
TEST_F(ZelkAX, ItsCreationWaitsForNoTransition) {
    zelktest::HttpServer::Resource held{ReadFile(Bin() + "loading.qcp")};
    held.holdAfter = 1;
    server_.Serve("/p/held-loading.qcp", held);
    server_.Serve("/p/sample.qcp", ReadFile(Bin() + "sample.qcp"));
    Rescue rescue(server_);
    Embed(Page(), {{"FileToLoad", "sample.qcp"}, {"TransitionFile", "held-loading.qcp"}});
    EXPECT_FALSE(rescue.Done()) << "the creation waited for the transition";
    ASSERT_TRUE(server_.WaitHeld("/p/held-loading.qcp", 10000));
    EXPECT_EQ(ax_->CallLong(kDispGetPercentDownloaded), 0);
    EXPECT_EQ(server_.Requests("/p/sample.qcp"), 0) << "the composition is fetched after the transition";
    server_.Release();
    EXPECT_TRUE(WaitLevel(sample::kSampleLevel));
    EXPECT_EQ(server_.Requests("/p/sample.qcp"), 1);
}

TEST_F(ZelkAX, ThePropertyPageIsGeneralWithNoFields) {
    IPropertyPage* page = nullptr;
    ASSERT_EQ(
        CoCreateInstance(kPageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page)),
        S_OK);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(zcom::Narrow(info.pszTitle), "General");
    EXPECT_GT(info.size.cx, info.size.cy) << "250 by 62 dialog units";
    EXPECT_GT(info.size.cy, 0);
    CoTaskMemFree(info.pszTitle);
    HWND parent = playertest::HostWindow(400, 200);
    RECT r{0, 0, info.size.cx, info.size.cy};
    ASSERT_EQ(page->Activate(parent, &r, FALSE), S_OK);
    HWND child = GetWindow(parent, GW_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetWindow(child, GW_CHILD), nullptr) << "no fields";
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(page->Release(), 0u);
    DestroyWindow(parent);
}

}  // namespace

// Save asks for the name through the save dialog; the script types it and
// presses Save, as a user would, and the copy is the composition played.
TEST_F(ZelkAX, SaveCopiesTheCompositionUnderTheNameChosenInTheSaveDialog) {
    Embed("", {{"FileToLoad", Bin() + "sample.qcp"}});
    ASSERT_TRUE(WaitLevel(sample::kSampleLevel));
    // Typed without its extension, the name takes the compositions' one.
    const std::string typed = (cache_.Path() / "kept").string();
    const std::string target = typed + ".qcp";
    int dialogs = 0;
    std::vector<std::string> types;  // the dialog's list of file types
    char proposed[64] = {};          // the name the dialog opens with
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog || dialogs++ > 0) return FALSE;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        GetDlgItemTextA(dlg, edt1, proposed, sizeof proposed);
        const int count = static_cast<int>(SendDlgItemMessage(dlg, cmb1, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128] = {};
            SendDlgItemMessage(dlg, cmb1, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            types.push_back(text);
        }
        SetDlgItemTextA(dlg, edt1, typed.c_str());
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
    });
    VARIANT r;
    EXPECT_EQ(ax_->Call(kDispSave, {hosts::Text("a%%b.qcp")}, &r), S_OK);
    WinSetModalScript({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_STREQ(proposed, "a%%b.qcp") << "the name asked for, taken as it is";
    EXPECT_EQ(types, (std::vector<std::string>{"Zelk Compositions (*.qcp)"}));
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(ReadFile(target), ReadFile(Bin() + "sample.qcp"));
}

// With nothing loaded there is nothing to copy: Save says so in a box.
TEST_F(ZelkAX, ASaveWithNothingToCopySaysItFailed) {
    Embed("", {});
    const std::string target = (cache_.Path() / "kept.qcp").string();
    int dialogs = 0;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog || dialogs++ > 0) return FALSE;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        SetDlgItemTextA(dlg, edt1, target.c_str());
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
    });
    const std::size_t boxes = WinMessageBoxLog().size();
    VARIANT r;
    EXPECT_EQ(ax_->Call(kDispSave, {hosts::Text("")}, &r), S_OK);
    WinSetModalScript({});
    const std::vector<WinMessageBoxRecord> log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), boxes + 1);
    EXPECT_EQ(log.back().text, "File save failed.");
    EXPECT_EQ(log.back().caption, "Error");
    EXPECT_FALSE(fs::exists(target));
}
