// The application object as constructed, and its preferences: the engine
// options of "Misc Controls", the six folders of "General", the editors'
// own preferences.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderEngine.h"
#include "app_fixture.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKResult.h"

namespace {

using apptest::PrivateProfile;
using apptest::RecordingEditor;

// Each case finds the application object as constructed, whatever ran
// before it in the process, and leaves it so.
class AppPrefs : public ::testing::Test {
protected:
    // The renewed application has to be given its registry key before a case loads or writes
    // preferences, so both steps are done here, in this order, and the cases need not repeat them.
    void SetUp() override {
        theApp.Renew();
        theApp.SetRegistryKey(kUIKRegistryKey);
    }
    // GoogleTest calls TearDown before it destroys the fixture's members, so the application is
    // renewed while profile_ still exists.
    void TearDown() override { theApp.Renew(); }
    PrivateProfile profile_;
};

// No Load function runs in this case, so the values come from construction alone. They are not the
// defaults an empty profile gives; the next case covers those.
TEST_F(AppPrefs, TheConstructedApplicationHasItsInitialValuesAndNoServices) {
    EXPECT_EQ(GetUIKApp(), &theCUIKApp);
    ASSERT_NE(theCUIKApp.GetMainWindow(), nullptr);
    EXPECT_EQ(theCUIKApp.GetMainWindow()->GetMainFrame(), nullptr) << "the main window has no windows yet";
    EXPECT_EQ(theCUIKApp.GetNotificationCenter(), nullptr);
    EXPECT_EQ(theCUIKApp.GetGDIManager(), nullptr);
    EXPECT_EQ(theCUIKApp.GetActionManager(), nullptr);
    EXPECT_EQ(theCUIKApp.GetStatusBar(), nullptr);
    EXPECT_STREQ(theCUIKApp.GetEditorsFolder(), "ZelkEditors");
    EXPECT_STREQ(theCUIKApp.GetBuildingBlocksFolder(), "ZelkBuildingBlocks");
    EXPECT_STREQ(theCUIKApp.GetResourcesFolder(), "") << "set by the start-up";
    EXPECT_STREQ(theCUIKApp.GetApplicationDirectory(), "");
    EXPECT_EQ(theCUIKApp.GetScreenBitDepth(), 16);
    EXPECT_EQ(theCUIKApp.GetSmallIconSize(), 11);
    EXPECT_EQ(theCUIKApp.GetImageListColorFlags(), 0x20);
    EXPECT_EQ(theCUIKApp.GetRecentFileCount(), 4);
    EXPECT_FLOAT_EQ(theCUIKApp.GetDebugDeltaTime(), 40.0f);
    EXPECT_EQ(theCUIKApp.IsReset(), 1);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    EXPECT_EQ(theCUIKApp.IsFrameRateLimited(), 0);
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 60);
    EXPECT_EQ(theCUIKApp.IsBehavioralRateSeparate(), 0);
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 60);
    EXPECT_EQ(theCUIKApp.IsExiting(), 0);
    EXPECT_EQ(theCUIKApp.IsEngineInitialized(), 0);
    EXPECT_EQ(theCUIKApp.GetEditorList()->GetCount(), 0);
    EXPECT_EQ(theCUIKApp.GetOrganizerEditor(), nullptr);
    EXPECT_EQ(theApp.IsMainFrameShown(), 1);
    EXPECT_EQ(theApp.IsExitRequested(), 0);
    EXPECT_STREQ(theApp.m_pszAppName, "Zelk 1.0");
}

TEST_F(AppPrefs, AnEmptyProfileGivesTheDefaultEngineOptionsAndPassesThemToTheEngine) {
    // The engine is first given values that all differ from the defaults. If the load set only the
    // application's own members, the Get calls of the engine below would still return 77, 3 and 2.
    QzSetJpegQuality(77);
    QzSetImageCompressionMode(3);
    QzSetCompressionLevel(2);
    // The mode starts as 0xA. With compressed data and external textures both off, the load clears
    // bits 0x1 and 0x2, which leaves 0x8.
    QzSetFileWriteMode(0x2 | 0x8);
    theCUIKApp.LoadPreferences();
    EXPECT_EQ(theCUIKApp.IsSoundEnabled(), 1);
    EXPECT_EQ(theCUIKApp.IsDirectInputEnabled(), 1);
    EXPECT_EQ(theCUIKApp.IsCompressedData(), 0);
    EXPECT_EQ(theCUIKApp.IsExternalTextures(), 0);
    EXPECT_EQ(theCUIKApp.GetCompressionLevel(), 5);
    EXPECT_EQ(theCUIKApp.GetImageCompressionMode(), 0);
    EXPECT_EQ(theCUIKApp.GetJpegQuality(), 10);
    EXPECT_EQ(QzGetJpegQuality(), 10);
    EXPECT_EQ(QzGetImageCompressionMode(), 0);
    EXPECT_EQ(QzGetFileWriteMode(), 0x8u) << "both bits cleared, the others kept";
    EXPECT_EQ(QzGetCompressionLevel(), 5);
    EXPECT_EQ(theCUIKApp.GetStartOptions(), 0u);
}

// Compressed data stands for bit 0x1 and external textures for bit 0x2. The load sets or clears
// each of the two to match its option and leaves the rest of the mode alone.
TEST_F(AppPrefs, TheWriteModeTakesItsTwoBitsFromTheOptionsAndKeepsTheOthers) {
    struct Case {
        int compressed;
        int external;
        QZ_FILE_WRITEMODE before;
        QZ_FILE_WRITEMODE after;
    };
    // The last case shows all three effects at once: from 0xA, external off clears 0x2, compressed
    // on sets 0x1, and 0x8 stays, which makes 0x9.
    const Case cases[] = {
        {1, 0, 0x2, 0x1}, {0, 1, 0x1, 0x2}, {1, 1, 0x0, 0x3}, {0, 0, 0x3 | 0x8, 0x8}, {1, 0, 0x8 | 0x2, 0x9},
    };
    for (const Case& c : cases) {
        // The options go into the profile and the old mode into the engine before the load,
        // because the load combines the two.
        theApp.WriteProfileInt("Misc Controls", "Compressed Data", c.compressed);
        theApp.WriteProfileInt("Misc Controls", "External Textures", c.external);
        QzSetFileWriteMode(c.before);
        theCUIKApp.LoadPreferences();
        EXPECT_EQ(QzGetFileWriteMode(), c.after) << c.compressed << c.external << " from " << c.before;
    }
}

TEST_F(AppPrefs, SavingWritesTheEightOptionsAsTheyStand) {
    theCUIKApp.SetRenderEngineName("Some_Engine");
    theCUIKApp.SetSoundEnabled(0);
    theCUIKApp.SetDirectInputEnabled(1);
    theCUIKApp.SetCompressedData(1);
    theCUIKApp.SetExternalTextures(1);
    theCUIKApp.SetCompressionLevel(9);
    theCUIKApp.SetImageCompressionMode(2);
    theCUIKApp.SetJpegQuality(55);
    theCUIKApp.SavePreferences();
    // The saved values are read through a separate profile object, so a value that only changed in
    // the application's members would not pass. The engine name arrives in lower case although it
    // was set with capitals.
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileString("Misc Controls", "Render Engine", "?"), "some_engine");
    struct Value {
        const char* entry;
        int value;
    };
    const Value values[] = {{"Sound Enabled", 0},     {"Direct Input Enabled", 1},  {"Compressed Data", 1},
                            {"External Textures", 1}, {"Compressed Data Level", 9}, {"Image Compression Mode", 2},
                            {"Jpeg Quality", 55}};
    // The fallback -1 is not an expected value of any entry, so an entry that was not written
    // fails even where the expected value is 0.
    for (const Value& v : values)
        EXPECT_EQ(static_cast<int>(p.GetProfileInt("Misc Controls", v.entry, -1)), v.value) << v.entry;
    // Read back, they are the same options; sound off only acts at the next start.
    theCUIKApp.LoadPreferences();
    EXPECT_EQ(theCUIKApp.GetJpegQuality(), 55);
    // Sound is off and DirectInput on, so the no-sound bit is the only one set.
    EXPECT_EQ(theCUIKApp.GetStartOptions(), static_cast<std::uint32_t>(QZSTART_NOSOUND));
}

TEST_F(AppPrefs, EveryOpenEditorHandlesItsOwnPreferencesInListOrder) {
    // Both editors write to one log, so the order between them can be checked and not only the
    // calls each one received.
    std::vector<std::string> log;
    auto* a = new RecordingEditor("a", &log);
    auto* b = new RecordingEditor("b", &log);
    ASSERT_EQ(theCUIKApp.AddEditor(a), 0);
    ASSERT_EQ(theCUIKApp.AddEditor(b), 0);
    EXPECT_EQ(theCUIKApp.AddEditor(a), UIKResult::NothingDone) << "an editor is listed once";
    EXPECT_EQ(theCUIKApp.AddEditor(nullptr), UIKResult::NothingDone);
    theCUIKApp.LoadPreferences();
    theCUIKApp.SavePreferences();
    theCUIKApp.RestoreDefaultPreferences();
    // Each operation reaches both editors before the next operation starts. Six lines also prove
    // that the second AddEditor of the same editor had no effect, since a double entry would add
    // three more.
    EXPECT_EQ(log, (std::vector<std::string>{"a LoadPreferences", "b LoadPreferences", "a SavePreferences",
                                             "b SavePreferences", "a ResetPreferences", "b ResetPreferences"}));
    // The log is local to this case, and TearDown renews the application after the log is gone.
    // The editors must therefore be off the list before the case gives up its references.
    theCUIKApp.RemoveEditor(a);
    theCUIKApp.RemoveEditor(b);
    a->Release();
    b->Release();
}

TEST_F(AppPrefs, EachFolderSetterWritesAllSixFolders) {
    // HOME and the application folder are the same path, so the default is /opt/zelk whether or
    // not that folder exists on the machine that runs the test.
    zelktest::ScopedEnv home("HOME", "/opt/zelk");
    theCUIKApp.SetApplicationDirectory("/opt/zelk");
    theCUIKApp.LoadDirectories();
    for (int i = 0; i < kUIKDirectoryCount; ++i)
        EXPECT_STREQ(theCUIKApp.GetDirectory(static_cast<CUIKDirectory>(i)), "/opt/zelk") << i;
    theCUIKApp.SetLevelDirectory("/levels");
    EXPECT_EQ(theCUIKApp.SetBitmapDirectory("/bitmaps"), TRUE);
    RegistryProfile p = PrivateProfile::Read();
    const char* entries[] = {"File Import Directory", "File Import Place Directory", "File Import Character Directory",
                             "File Behavior Directory"};
    // No setter was called for these four folders. Finding them in the profile shows that a setter
    // stores the loaded defaults along with its own folder.
    for (const char* e : entries) EXPECT_EQ(p.GetProfileString("General", e, "missing"), "/opt/zelk") << e;
    EXPECT_EQ(p.GetProfileString("General", "File Level Directory", "missing"), "/levels");
    EXPECT_EQ(p.GetProfileString("General", "File Bitmap Directory", "missing"), "/bitmaps");
    EXPECT_STREQ(theCUIKApp.GetLevelDirectory(), "/levels");
    // A value outside the enumeration gives an empty string, not a null pointer.
    EXPECT_STREQ(theCUIKApp.GetDirectory(static_cast<CUIKDirectory>(99)), "");
}

// Each write of the profile replaces its file and waits for the disk: a
// setter writes only the folders the profile does not hold yet, and the
// profile still ends holding all six.
TEST_F(AppPrefs, FolderSettersWriteTheProfileOnlyWhenItLacksAFolder) {
    zelktest::ScopedEnv home("HOME", "/opt/zelk");
    theCUIKApp.SetApplicationDirectory("/opt/zelk");
    theCUIKApp.LoadDirectories();
    // A replaced file is a new one, written at another time.
    auto fileId = [this] {
        struct stat st {};
        if (::stat(profile_.RegistryFile().c_str(), &st) != 0) return std::string();
        // The inode number alone is not enough, because a file system may give a freed number to
        // the next file. The modification time, down to nanoseconds, tells the two files apart.
        return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    };
    ASSERT_EQ(theCUIKApp.SetImportDirectory("/imports/"), TRUE);
    const std::string written = fileId();
    // fileId returns an empty string when the file cannot be read. Two empty strings would compare
    // equal below and prove nothing, so the file must exist at this point.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(theCUIKApp.SetImportDirectory("/imports/"), TRUE);
    EXPECT_EQ(fileId(), written) << "the same folder again leaves the file as it was";
    // A null value removes the entry, which leaves the profile with one folder fewer than the
    // application holds.
    theApp.WriteProfileString("General", "File Behavior Directory", nullptr);
    // The removal changes the file too, so its identity is taken afterwards. A difference from
    // here on can only come from the setter.
    const std::string trimmed = fileId();
    EXPECT_EQ(theCUIKApp.SetImportDirectory("/imports/"), TRUE);
    EXPECT_NE(fileId(), trimmed) << "a folder gone from the profile is written back";
    theCUIKApp.SetLevelDirectory("/levels/");
    RegistryProfile p = PrivateProfile::Read();
    // The removed behavior folder is back with the value the application still held. Folders are
    // stored as given, with their last separator.
    const std::pair<const char*, const char*> expected[] = {{"File Import Directory", "/imports/"},
                                                            {"File Import Place Directory", "/opt/zelk"},
                                                            {"File Import Character Directory", "/opt/zelk"},
                                                            {"File Behavior Directory", "/opt/zelk"},
                                                            {"File Level Directory", "/levels/"},
                                                            {"File Bitmap Directory", "/opt/zelk"}};
    for (const auto& [entry, folder] : expected)
        EXPECT_EQ(p.GetProfileString("General", entry, "missing"), folder) << entry;
}

// The file dialogs first open in the author's home folder, not in the
// program's; without a home folder, in the application folder.
TEST_F(AppPrefs, MissingFoldersDefaultToTheHomeFolder) {
    zelktest::TempDir home;
    // Only the behavior folder is stored. It has to survive every load below unchanged, while the
    // folders without an entry follow the default of the moment.
    theApp.WriteProfileString("General", "File Behavior Directory", "/behaviors");
    theCUIKApp.SetApplicationDirectory("/opt/zelk");
    struct Case {
        std::string home;
        std::string folder;
    };
    // The first home exists, so it is used. The second names a folder that was never created and
    // the third is empty, and both fall back to the application folder.
    const Case cases[] = {
        {home.Path().string(), home.Path().string()}, {(home / "gone").string(), "/opt/zelk"}, {"", "/opt/zelk"}};
    for (const Case& c : cases) {
        zelktest::ScopedEnv env("HOME", c.home);
        // The loads run on the same application object. A default given by one load must not
        // stick, or the second case would still see the home folder of the first.
        theCUIKApp.LoadDirectories();
        EXPECT_EQ(std::string(theCUIKApp.GetImportDirectory()), c.folder) << c.home;
        EXPECT_EQ(std::string(theCUIKApp.GetLevelDirectory()), c.folder) << c.home;
        EXPECT_STREQ(theCUIKApp.GetBehaviorDirectory(), "/behaviors");
    }
}

// The render engine chosen by name, with the engines of the built program
// folder.
class AppEngineChoice : public AppPrefs {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without an
    // engine, and the description at index 0 is read only when there is one.
    void SetUp() override {
        AppPrefs::SetUp();
        QzParseRenderDll((zelktest::BinDir() / "RenderEngines").string().c_str());
        ASSERT_GT(QzGetRenderEngineCount(), 0);
        first_ = QzGetRenderEngineDescription(0)->FileTitle;
    }
    std::string first_;
};

TEST_F(AppEngineChoice, TheStoredNameChoosesTheEngineWhateverItsCase) {
    ASSERT_EQ(first_, "wy3d_glr");
    struct Case {
        const char* stored;  // null: none stored
        int index;
        const char* after;  // what the profile holds afterwards (null: nothing)
    };
    // Every case ends at index 0, so the index cannot tell a match from the fallback. The stored
    // name can: a match in other letters leaves it as it was, an unknown name is replaced, and an
    // absent one stays absent.
    const Case cases[] = {
        {nullptr, 0, nullptr},
        {"WY3D_GLR", 0, "WY3D_GLR"},
        {"no_such_engine", 0, "wy3d_glr"},
    };
    for (const Case& c : cases) {
        // For the first case the null value removes the entry, so the engine is chosen with
        // nothing stored.
        theApp.WriteProfileString("Misc Controls", "Render Engine", c.stored);
        EXPECT_EQ(theCUIKApp.ReadEngineOptions(0), c.index) << (c.stored ? c.stored : "none");
        EXPECT_STREQ(theCUIKApp.GetRenderEngineName(), "wy3d_glr");
        RegistryProfile p = PrivateProfile::Read();
        EXPECT_EQ(p.GetProfileString("Misc Controls", "Render Engine", "<none>"), c.after ? c.after : "<none>");
    }
}

TEST_F(AppEngineChoice, SoundAndDirectInputOffGiveStartOptionsThree) {
    struct Case {
        int sound;
        int input;
        std::uint32_t options;
    };
    // Sound off adds 1 and DirectInput off adds 2, so both off give 3. The four rows are all the
    // combinations.
    const Case cases[] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 2}, {0, 0, 3}};
    for (const Case& c : cases) {
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", c.sound);
        theApp.WriteProfileInt("Misc Controls", "Direct Input Enabled", c.input);
        theCUIKApp.ReadEngineOptions(0);
        EXPECT_EQ(theCUIKApp.GetStartOptions(), c.options) << c.sound << c.input;
    }
}

TEST_F(AppEngineChoice, RestoringWritesTheEightDefaults) {
    // Three entries start with values other than their defaults, so the checks below show that old
    // values are overwritten and not just that missing ones are filled in.
    theApp.WriteProfileString("Misc Controls", "Render Engine", "other");
    theApp.WriteProfileInt("Misc Controls", "Jpeg Quality", 90);
    theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
    // The argument 1 asks for the defaults to be restored, where the cases above pass 0 to read
    // what is stored.
    EXPECT_EQ(theCUIKApp.ReadEngineOptions(1), 0);
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileString("Misc Controls", "Render Engine", "?"), "wy3d_glr");
    struct Value {
        const char* entry;
        int value;
    };
    const Value values[] = {{"Sound Enabled", 1},     {"Direct Input Enabled", 1},  {"Compressed Data", 0},
                            {"External Textures", 0}, {"Compressed Data Level", 5}, {"Image Compression Mode", 0},
                            {"Jpeg Quality", 10}};
    for (const Value& v : values)
        EXPECT_EQ(static_cast<int>(p.GetProfileInt("Misc Controls", v.entry, -1)), v.value) << v.entry;
    // The start options have to follow the restored sound setting. Computed from the stored 0,
    // they would be 1.
    EXPECT_EQ(theCUIKApp.GetStartOptions(), 0u);
}

}  // namespace
