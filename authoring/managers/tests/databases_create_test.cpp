// Resource databases on disk, the organizer's views of them and the profile
// list of the open ones.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "OrganizerFixture.h"

namespace {

using orgtest::OrganizerApp;
using Databases = OrganizerApp;
namespace fs = std::filesystem;

// Reads the whole file in binary mode, so its line ends reach the comparisons untranslated. A file
// that can't be opened gives an empty string, so a missing marker shows up as a text mismatch.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Databases, ADataDatabaseIsItsHeaderFileAndEightMarkedClassFolders) {
    ASSERT_EQ(OrganizerEditor::CreateDataDatabase((dir / "Props.rsc").string()), 1);
    EXPECT_EQ(Read(dir / "Props.rsc"), "Zelk RSC File 1.0\n");
    struct Row {
        const char* folder;
        const char* marker;
    };
    // Each row holds a folder and the exact bytes of its "_zelk.dir" file: a number line, then a
    // class name line.
    const Row rows[] = {{"2D Sprites", "28\n2D Sprite\n"},  {"Behaviors", "8\nBehavior\n"},
                        {"Characters", "40\nCharacter\n"},  {"Characters/Animations", "16\nAnimation\n"},
                        {"3D Entities", "33\n3D Entity\n"}, {"3D Sprites", "37\n3D Sprite\n"},
                        {"Textures", "31\nTexture\n"},      {"Sounds", "24\nSound\n"}};
    int folders = 0;
    // The walk has to be recursive because "Characters/Animations" lies one level down; a flat one
    // would count 7. The count of 8 and the eight rows below together leave no room for an extra
    // folder.
    for (auto it = fs::recursive_directory_iterator(dir / "Props"); it != fs::recursive_directory_iterator(); ++it)
        folders += it->is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 8);
    for (const Row& r : rows) EXPECT_EQ(Read(dir / "Props" / r.folder / "_zelk.dir"), r.marker) << r.folder;

    // Made again over itself: the header alone, existing files stay.
    Touch(dir / "Props" / "Textures" / "wood.bmp");
    // The header gets a section beyond its first line, so the comparison below can tell a
    // rewritten file from one left alone.
    Touch(dir / "Props.rsc", "Zelk RSC File 1.0\n[TexturePath]\nTextures\n");
    ASSERT_EQ(OrganizerEditor::CreateDataDatabase((dir / "Props.rsc").string()), 1);
    EXPECT_EQ(Read(dir / "Props.rsc"), "Zelk RSC File 1.0\n");
    EXPECT_TRUE(fs::exists(dir / "Props" / "Textures" / "wood.bmp"));
}

TEST_F(Databases, CreatingRefusesWhatCannotBeWrittenOrNamesNoFolder) {
    struct Case {
        std::string path;
        bool behavior;
    };
    // The folder is the path less its last four characters. ".rsc" and "a.rs" are both four long,
    // so nothing is left to name a folder. The other two have a name but lie in a directory that
    // doesn't exist.
    const Case cases[] = {{".rsc", true},
                          {"a.rs", false},
                          {(dir / "no" / "such" / "x.rsc").string(), true},
                          {(dir / "no" / "such" / "y.rsc").string(), false}};
    for (const Case& c : cases) {
        // The flag picks the creating function, so both kinds are tried on a short path and on a
        // path with no parent directory. The same path must then also be refused when it is opened
        // as a view.
        EXPECT_EQ(
            c.behavior ? OrganizerEditor::CreateBehaviorDatabase(c.path) : OrganizerEditor::CreateDataDatabase(c.path),
            0)
            << c.path;
        EXPECT_EQ(organizer->AddResourceDatabase(c.path, 1), nullptr) << c.path;
    }
    // A behavior database is its header file and an empty folder; a path
    // without the extension still loses four characters.
    ASSERT_EQ(OrganizerEditor::CreateBehaviorDatabase((dir / "Scripts").string()), 1);
    // "Scripts" has seven letters and loses four, which leaves "Scr".
    EXPECT_TRUE(fs::is_directory(dir / "Scr"));
    EXPECT_TRUE(fs::is_empty(dir / "Scr"));
}

TEST_F(Databases, ThreeOpenDatabasesAreListedInOpeningOrder) {
    const int before = organizer->GetViewCount();
    ASSERT_EQ(before, 1) << "the catalogue of building blocks alone";
    EXPECT_EQ(organizer->GetView(0)->GetClassID(), kBuildingBlocksViewClassId);
    ResourceDatabaseView* a = Make("Alpha", RESOURCE_DB_DATA);
    ResourceDatabaseView* b = Make("Beta", RESOURCE_DB_BEHAVIOR);
    ResourceDatabaseView* c = Make("Gamma", RESOURCE_DB_DATA);
    ASSERT_TRUE(a && b && c);
    EXPECT_STREQ(b->GetName(), "Beta");
    EXPECT_EQ(b->GetRscPath(), (dir / "Beta.rsc").string());
    EXPECT_EQ(b->GetDatabaseFolder(), (dir / "Beta").string());
    EXPECT_EQ(b->GetRscFileName(), "Beta.rsc");
    // The list has to be saved before the profile is read, since the checks look at what was
    // stored and not at the open views.
    organizer->SaveDatabaseList();
    RegistryProfile p = apptest::PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileInt("Resource", "DbCount", 0), 3u);
    // Data databases are stored as type 2 and behavior ones as type 1. Sections count from 0 in
    // opening order and the catalogue takes none, so Alpha, the first one opened, is "Resource\0".
    const std::pair<const char*, int> expected[] = {{"Alpha", 2}, {"Beta", 1}, {"Gamma", 2}};
    for (int i = 0; i < 3; ++i) {
        const std::string section = "Resource\\" + std::to_string(i);
        EXPECT_EQ(std::string(p.GetProfileString(section.c_str(), "File", "")),
                  (dir / (std::string(expected[i].first) + ".rsc")).string());
        EXPECT_EQ(static_cast<int>(p.GetProfileInt(section.c_str(), "Type", 0)), expected[i].second);
    }
    // The organizer keeps its catalogue and its last database open.
    EXPECT_EQ(organizer->CanDeleteView(organizer->GetView(0)), 0);
    // Alpha may go because Beta and Gamma are still open.
    EXPECT_EQ(organizer->CanDeleteView(a), 1);
}

TEST_F(Databases, TheSameFileOpenedTwiceGivesTwoViewsEachWithItsWatcher) {
    ResourceDatabaseView* a = Make("Same", RESOURCE_DB_DATA);
    ResourceDatabaseView* b = Show((dir / "Same.rsc").string(), RESOURCE_DB_DATA);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The watchers may not be running yet when the views are returned, so the test waits for both
    // instead of checking once.
    EXPECT_TRUE(WaitFor([&] { return a->IsWatcherRunning() && b->IsWatcherRunning(); }));
    EXPECT_EQ(organizer->CreateView(kBuildingBlocksViewName), nullptr) << "no view by name";
    EXPECT_EQ(organizer->ReceiveNotification(nullptr), 0);
}

// The organizer is the application's one, for the whole run: the editor
// factory makes no second one, and none of its views goes while it is the
// last of its kind.
TEST_F(Databases, TheOrganizerIsUniqueIndestructibleAndKnownByItsGuid) {
    EXPECT_EQ(organizer->IsUnique(), 1);
    EXPECT_EQ(organizer->IsIndestructible(), 1);
    EXPECT_EQ(theCUIKApp.CanCreateEditor(kOrganizerName), 0);
    EXPECT_EQ(organizer->GetClassID(), kOrganizerEditorClassId);
    EXPECT_EQ(organizer->GetGUID().d1, 0x7B18424Du);
    EXPECT_EQ(organizer->GetGUID().d2, 0x6CCF71C3u);
    EXPECT_STREQ(organizer->GetName(), "Organizer");
}

}  // namespace

namespace {

// Builds on the bare process fixture because the profile must be filled before the application
// starts; the test calls Start itself once that is done.
class DatabasesAtStart : public apptest::AppProcess {
protected:
    zelktest::TempDir dir;
};

TEST_F(DatabasesAtStart, ADatabaseWhoseFileWentIsDroppedAndTheExitWritesTheRest) {
    std::vector<std::string> files;
    for (const char* name : {"One", "Two", "Three"}) {
        files.push_back((dir / (std::string(name) + ".rsc")).string());
        ASSERT_EQ(OrganizerEditor::CreateDataDatabase(files.back()), 1);
    }
    // The file goes but its path stays in the list written below, which makes entry 1 a database
    // that can't be opened.
    fs::remove(files[1]);
    theApp.SetRegistryKey(kUIKRegistryKey);
    // Four entries are announced: three paths, one of them to the removed file, and a fourth left
    // empty.
    theApp.WriteProfileInt("Resource", "DbCount", 4);
    for (int i = 0; i < 3; ++i) {
        const std::string section = "Resource\\" + std::to_string(i);
        theApp.WriteProfileInt(section.c_str(), "Type", 2);
        theApp.WriteProfileString(section.c_str(), "File", files[static_cast<std::size_t>(i)].c_str());
    }
    theApp.WriteProfileString("Resource\\3", "File", "");
    ASSERT_TRUE(Start());
    auto* organizer = dynamic_cast<OrganizerEditor*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    // The catalogue is view 0, and of the four entries only "One" and "Three" open, which makes
    // three views. They keep their order and close the gap.
    ASSERT_EQ(organizer->GetViewCount(), 3);
    EXPECT_STREQ(organizer->GetView(1)->GetName(), "One");
    EXPECT_STREQ(organizer->GetView(2)->GetName(), "Three");
    // The profile is read only after the exit, which is what writes the shortened list back.
    ASSERT_EQ(theCUIKApp.Exit(), 0);
    RegistryProfile p = apptest::PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileInt("Resource", "DbCount", 0), 2u);
    // "Three" started in section 2 and is now in section 1: sections are numbered anew without the
    // dropped entries.
    EXPECT_EQ(std::string(p.GetProfileString("Resource\\1", "File", "")), files[2]);
}

}  // namespace
