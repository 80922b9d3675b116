// The folder watcher on real folders: files that come and go in the shown
// folder, folders renamed or deleted below the database, and views
// destroyed while the disk changes.
#include <filesystem>
#include <thread>

#include "OrganizerFixture.h"
#include "uikit/UIKFrame.h"

namespace {

using orgtest::OrganizerApp;
using Watcher = OrganizerApp;
namespace fs = std::filesystem;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(Watcher, FilesOfKnownTypesAppearAndGoWithTheDisk) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    view->GetTree()->SelectItem(Find(view->GetTree(), "props/textures"));
    WinPumpMessages();
    ASSERT_TRUE(WaitFor([&] { return view->IsWatchingShownFolder(); }));
    const fs::path textures = dir / "Props" / "Textures";
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> list;
    };
    const Step steps[] = {
        {"a bitmap copied in", [&] { Touch(textures / "wood.bmp"); }, {"wood.bmp"}},
        {"a second one", [&] { Touch(textures / "Ash.bmp"); }, {"Ash.bmp", "wood.bmp"}},
        {"an unknown type", [&] { Touch(textures / "notes.xyz"); }, {"Ash.bmp", "wood.bmp"}},
        {"a bitmap deleted", [&] { fs::remove(textures / "wood.bmp"); }, {"Ash.bmp"}},
        {"the first row's deleted", [&] { fs::remove(textures / "Ash.bmp"); }, {}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_TRUE(WaitFor([&] { return Sorted(Column(view->GetList())) == s.list; })) << s.what;
        Settle();
        EXPECT_EQ(Sorted(Column(view->GetList())), s.list) << s.what;
    }
}

TEST_F(Watcher, ARenamedClassFolderReplacesItsItem) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->IsWatchingShownFolder(); }));
    fs::rename(dir / "Props" / "Sounds", dir / "Props" / "Audio");
    EXPECT_TRUE(WaitFor([&] {
        return TreePaths(view->GetTree()) ==
               std::vector<std::string>{
                   "props",         "props/2d sprites", "props/3d entities", "props/3d sprites",
                   "props/audio",   "props/behaviors",  "props/characters",  "props/characters/animations",
                   "props/textures"};
    }));
    HTREEITEM audio = Find(view->GetTree(), "props/audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(view->GetTree()->GetItemData(audio), 24u) << "its class from its marker";
    EXPECT_EQ(view->GetFolderName(audio), "Audio");
    // A file dropped into the renamed folder is listed under its real name.
    view->GetTree()->SelectItem(audio);
    WinPumpMessages();
    ASSERT_TRUE(WaitFor([&] { return view->IsWatchingShownFolder(); }));
    Touch(dir / "Props" / "Audio" / "Boom.mid");
    EXPECT_TRUE(WaitFor([&] { return Column(view->GetList()) == std::vector<std::string>{"Boom.mid"}; }));
}

TEST_F(Watcher, DeletingTheShownFolderEmptiesTheList) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    Touch(dir / "Props" / "Textures" / "a.bmp");
    view->GetTree()->SelectItem(Find(view->GetTree(), "props/textures"));
    WinPumpMessages();
    ASSERT_EQ(view->GetList()->GetItemCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return view->IsWatchingShownFolder(); }));
    fs::remove_all(dir / "Props" / "Textures");
    EXPECT_TRUE(WaitFor(
        [&] { return view->GetList()->GetItemCount() == 0 && Find(view->GetTree(), "props/textures") == nullptr; }));
    // The tree may show a neighbour in its place; never the folder that went.
    EXPECT_TRUE(!view->GetShownItem() || view->GetFolderName(view->GetShownItem()) != "Textures");
}

// The two reports of the watcher, handed to the view at once: a file report
// that changes nothing in the list still brings the tree up to date, and a
// rebuild that loses a folder above the shown one leaves none of its files.
TEST_F(Watcher, TheViewsTwoReportsBringTreeAndListInStep) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    Touch(dir / "Props" / "Characters" / "Animations" / "walk.qob");
    view->GetTree()->SelectItem(Find(view->GetTree(), "props/characters/animations"));
    WinPumpMessages();
    ASSERT_EQ(Column(view->GetList()), std::vector<std::string>{"walk.qob"});

    fs::create_directory(dir / "Props" / "Extra");
    view->HandleMessage(view->GetWindow(), kOrganizerUpdateListMessage, 0, 0);
    EXPECT_NE(Find(view->GetTree(), "props/extra"), nullptr) << "the list did not change: the tree is rebuilt";
    EXPECT_EQ(Column(view->GetList()), std::vector<std::string>{"walk.qob"});

    fs::remove_all(dir / "Props" / "Characters");
    view->HandleMessage(view->GetWindow(), kOrganizerRebuildTreeMessage, 0, 0);
    EXPECT_EQ(Find(view->GetTree(), "props/characters"), nullptr);
    // The tree may show a neighbour in its place; never a folder that went.
    HTREEITEM shown = view->GetShownItem();
    EXPECT_TRUE(!shown || (view->GetFolderName(shown) != "Animations" && view->GetFolderName(shown) != "Characters"));
    EXPECT_TRUE(Column(view->GetList()).empty());
}

TEST_F(Watcher, ABehaviorDatabaseTakesOnlyScriptsAndFoldersDeepBelowIt) {
    fs::create_directories(dir / "Blocks" / "Moves");
    ResourceDatabaseView* view = Make("Blocks", RESOURCE_DB_BEHAVIOR);
    ASSERT_NE(view, nullptr);
    view->GetTree()->SelectItem(Find(view->GetTree(), "blocks"));
    WinPumpMessages();
    ASSERT_TRUE(WaitFor([&] { return view->IsWatchingShownFolder(); }));
    Touch(dir / "Blocks" / "image.bmp");
    Touch(dir / "Blocks" / "walk.qsc");
    EXPECT_TRUE(WaitFor([&] { return Column(view->GetList()) == std::vector<std::string>{"walk.qsc"}; }));
    Settle();
    EXPECT_EQ(Column(view->GetList()), std::vector<std::string>{"walk.qsc"}) << "no bitmap in a behavior list";
    // A folder made two levels down changes nothing in the shown folder:
    // only the watch over the whole database sees it.
    fs::create_directory(dir / "Blocks" / "Moves" / "Turns");
    EXPECT_TRUE(WaitFor([&] {
        return TreePaths(view->GetTree()) == std::vector<std::string>{"blocks", "blocks/moves", "blocks/moves/turns"};
    }));
}

// The folder watches a process holds (each is an inotify instance).
int OpenWatches() {
    int count = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link;
        if (fs::read_symlink(e.path(), link).string() == "anon_inode:inotify") ++count;
    }
    return count;
}

TEST_F(Watcher, ClosingViewsWhileFilesChangeEndsTheirWatchers) {
    std::vector<ResourceDatabaseView*> views;
    for (const char* name : {"A", "B", "C"}) views.push_back(Make(name, RESOURCE_DB_DATA));
    for (ResourceDatabaseView* v : views) {
        ASSERT_NE(v, nullptr);
        v->GetTree()->SelectItem(Find(v->GetTree(), Lower(v->GetName()) + "/textures"));
    }
    ASSERT_TRUE(WaitFor([&] {
        for (ResourceDatabaseView* v : views)
            if (!v->IsWatchingShownFolder()) return false;
        return true;
    }));
    const int watching = OpenWatches();  // two for each view
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            for (const char* name : {"A", "B", "C"}) {
                const fs::path f = dir / name / "Textures" / ("f" + std::to_string(i % 20) + ".bmp");
                std::error_code ec;
                if (i % 2)
                    fs::remove(f, ec);
                else
                    Touch(f);
                fs::create_directories(dir / name / ("d" + std::to_string(i % 5)), ec);
            }
        }
    });
    Settle();
    // The window's end stops the watcher; releasing a view joins it before
    // the view's storage goes.
    ResourceDatabaseView* first = views.front();
    first->HandleMessage(first->GetWindow(), WM_DESTROY, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !first->IsWatcherRunning(); }));
    // The ended watcher closed both its watches.
    EXPECT_EQ(OpenWatches(), watching - 2);
    for (ResourceDatabaseView* v : views) {
        organizer->RemoveView(v);
        WinPumpMessages();
    }
    done = true;
    writer.join();
}

}  // namespace
