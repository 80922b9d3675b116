/*
 * Checks the parts of the kernel that work without a started engine: the folder lists and the
 * finders that use them, the walk over plugin files, plain settings, statistics and guid drawing.
 * File cases build a small tree in a temporary folder, add folders to a list and compare the path
 * a finder returns. Lists and settings are held by the kernel and last beyond a single call, so
 * defaults have to be read before the matching setter runs, and several cases empty a list by
 * removing null.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "WyImage.h"
#include "pixafel/PixafelImage.h"
#include "kernel_fixtures.h"
#include "sys/crtrand.h"
#include "zelktest/NoWait.h"

namespace {

// Creates missing parent folders first, so a case can name a nested file in one call.
void Touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    zelktest::WriteFile(p, "x");
}

// Turns null into visible text, which keeps an unset list, "(null)", distinct from an emptied one,
// "".
std::string S(const char* text) { return text ? text : "(null)"; }

}  // namespace

TEST(KernelSettings, SearchPathListsAddAndRemove) {
    // Before the first add there is no list at all, which reads as null and not as an empty
    // string.
    EXPECT_EQ(QzGetSoundSearchPath(), nullptr);
    QzAddSoundSearchPath("A");
    QzAddSoundSearchPath("B");
    // Each entry is closed by a semicolon, the last one too.
    EXPECT_EQ(S(QzGetSoundSearchPath()), "A;B;");
    // A folder already listed and a null folder both leave the list as it was.
    QzAddSoundSearchPath("A");
    QzAddSoundSearchPath(nullptr);
    EXPECT_EQ(S(QzGetSoundSearchPath()), "A;B;");

    QzAddComponentSearchPath("/data/sounds");
    QzAddComponentSearchPath("/data/sound");  // contained in the first entry
    EXPECT_EQ(S(QzGetComponentSearchPath()), "/data/sounds;");

    QzRemoveSoundSearchPath("C");
    EXPECT_EQ(S(QzGetSoundSearchPath()), "A;B;");
    QzRemoveSoundSearchPath("A");
    EXPECT_EQ(S(QzGetSoundSearchPath()), "B;");
    QzRemoveSoundSearchPath("B");
    // Removing the last entry by name leaves an empty string. Removing null, as below, drops the
    // list itself and makes it read as null again.
    EXPECT_EQ(S(QzGetSoundSearchPath()), "");
    QzRemoveSoundSearchPath(nullptr);
    EXPECT_EQ(QzGetSoundSearchPath(), nullptr);

    // The general add feeds the image list.
    QzAddSearchPath("img");
    EXPECT_EQ(S(QzGetImageSearchPath()), "img;");
    QzRemoveImageSearchPath(nullptr);
    EXPECT_EQ(QzGetImageSearchPath(), nullptr);
}

TEST(KernelSettings, FindingFilesThroughTheLists) {
    zelktest::TempDir dir;
    Touch(dir / "A" / "boom.wav");
    Touch(dir / "B" / "boom.wav");
    Touch(dir / "A" / "only.tga");
    std::string a = (dir / "A").string(), b = (dir / "B").string();
    char rel[] = "sounds/boom.wav";
    // This compares pointers, not text: a finder with nothing to offer returns the caller's own
    // buffer.
    EXPECT_EQ(QzFindSoundFile(rel), rel);  // no list: unchanged
    QzAddSoundSearchPath(a.c_str());
    QzAddSoundSearchPath(b.c_str());
    // The folder part of the name is dropped and boom.wav is looked for in the listed folders, the
    // last added first. Both hold the file, so B wins.
    EXPECT_EQ(S(QzFindSoundFile(rel)), (dir / "B" / "boom.wav").string());

    // These three forms count as complete names for sounds. They come back unchanged although both
    // listed folders hold a boom.wav.
    char drive[] = "C:\\sounds\\boom.wav";
    char doubled[] = "\\\\server\\boom.wav";
    char url[] = "http://host/boom.wav";
    EXPECT_EQ(QzFindSoundFile(drive), drive);
    EXPECT_EQ(QzFindSoundFile(doubled), doubled);
    EXPECT_EQ(QzFindSoundFile(url), url);
    char missing[] = "nothere.wav";
    EXPECT_EQ(QzFindSoundFile(missing), missing);
    EXPECT_EQ(QzFindSoundFile(nullptr), nullptr);

    QzAddImageSearchPath(a.c_str());
    char texture[] = "C:\\textures\\only.tga";  // tried as given, then by name
    EXPECT_EQ(S(QzFindTextureFile(texture)), (dir / "A" / "only.tga").string());

    // Only A is on the component list, so a result in B shows that a component's path is tried as
    // given before the folders are.
    std::string existing = (dir / "B" / "boom.wav").string();
    // The finders take a pointer to non-const characters, so the text is copied into a writable
    // buffer with its own terminator.
    std::vector<char> direct(existing.begin(), existing.end());
    direct.push_back(0);
    QzAddComponentSearchPath(a.c_str());
    EXPECT_EQ(S(QzFindComponentFile(direct.data())), existing);

    std::string tooLong(400, 'x');
    // A name of 400 characters must come back as the same pointer, not as a shortened copy.
    std::vector<char> longPath(tooLong.begin(), tooLong.end());
    longPath.push_back(0);
    EXPECT_EQ(QzFindTextureFile(longPath.data()), longPath.data());
}

// A name that is no regular file is passed over at once: a FIFO without a
// writer held the finder, and the load of every texture, sprite, sound or
// component that named it, for good.
TEST(KernelSettings, FindingPassesOverNamesThatAreNoRegularFiles) {
    zelktest::TempDir dir;
    Touch(dir / "B" / "wood.tga");
    Touch(dir / "B" / "boom.wav");
    Touch(dir / "B" / "part.nmo");
    std::filesystem::create_directories(dir / "A");
    // Folder A holds three obstacles under the names sought: a FIFO, a link to it and a directory.
    // The regular files of the same names are in B, so a right answer means that A was passed
    // over.
    const std::filesystem::path fifo = dir / "A" / "wood.tga";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A link leads to the same FIFO, which the test's writers can free.
    std::filesystem::create_symlink(fifo, dir / "A" / "boom.wav");
    std::filesystem::create_directories(dir / "A" / "part.nmo");
    const std::string a = (dir / "A").string(), b = (dir / "B").string();
    // The last added folder is tried first: A, where the names are no files.
    QzAddImageSearchPath(b.c_str());
    QzAddImageSearchPath(a.c_str());
    QzAddSoundSearchPath(b.c_str());
    QzAddSoundSearchPath(a.c_str());
    QzAddComponentSearchPath(b.c_str());
    QzAddComponentSearchPath(a.c_str());
    struct Case {
        const char* what;
        char* (*find)(char* path);
        std::string name;
        std::filesystem::path want;
    };
    // The second row names the FIFO by its full path, so it is met once as given and again by name
    // in A before B answers.
    const Case cases[] = {
        {"texture by name", QzFindTextureFile, "wood.tga", dir / "B" / "wood.tga"},
        {"texture named as the FIFO", QzFindTextureFile, fifo.string(), dir / "B" / "wood.tga"},
        {"sound by name", QzFindSoundFile, "boom.wav", dir / "B" / "boom.wav"},
        {"component by name", QzFindComponentFile, "part.nmo", dir / "B" / "part.nmo"},
    };
    for (const Case& c : cases) {
        // The lookup gets the FIFO alongside it, so that one stuck opening it can be released and
        // reported as late instead of hanging the run.
        const auto [found, inTime] = zelktest::AnswerWithoutWaiting(fifo, [&] {
            std::vector<char> name(c.name.begin(), c.name.end());
            name.push_back(0);
            // The finder may return the buffer it was given, which ends with this lambda. S copies
            // the text out before that happens.
            return S(c.find(name.data()));
        });
        EXPECT_TRUE(inTime) << c.what << " waited on a FIFO";
        EXPECT_EQ(found, c.want.string()) << c.what;
    }
    QzRemoveImageSearchPath(a.c_str());
    QzRemoveImageSearchPath(b.c_str());
    QzRemoveSoundSearchPath(a.c_str());
    QzRemoveSoundSearchPath(b.c_str());
    QzRemoveComponentSearchPath(a.c_str());
    QzRemoveComponentSearchPath(b.c_str());
}

TEST(KernelSettings, ListEntriesEndingInASeparatorGetNoSecondOne) {
    // The name sought is longer than the entry, so whatever it left in the
    // result must not show through after the entry.
    zelktest::TempDir dir;
    Touch(dir / "A" / "boom.wav");
    std::string slashed = (dir / "A").string() + "/";
    std::string backslashed = slashed;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    for (const std::string& entry : {slashed, backslashed}) {
        SCOPED_TRACE(entry);
        // Empties the list before each round, so the entry being tested is the only folder
        // searched.
        QzRemoveSoundSearchPath(nullptr);
        QzAddSoundSearchPath(entry.c_str());
        // Far longer than the list entry, so the bytes of an earlier, longer text would lie right
        // behind the shorter result if it were not terminated properly.
        std::string sought =
            "sounds/a/folder/name/longer/than/the/search/list/entry/itself/" + std::string(80, 'x') + "/boom.wav";
        std::vector<char> rel(sought.begin(), sought.end());
        rel.push_back(0);
        // The entry appears exactly as it was added, with its own kind of separator and no second
        // one.
        EXPECT_EQ(S(QzFindSoundFile(rel.data())), entry + "boom.wav");
    }
}

TEST(KernelSettings, FinderListsFilesBeforeSubFoldersDepthFirst) {
    zelktest::TempDir dir;
    for (const char* f : {"b.dll", "a.so", "z/c.so", "z/y/d.so", "m/e.so", "m/notes.txt", "x.txt"}) Touch(dir / f);
    std::string root = dir.Path().string();
    std::vector<std::string> found;
    {
        // The last argument turns the walk into subfolders on. The pattern for .dll also matches
        // .so files, while the .txt files are left out.
        QzFileFinder finder((root + "/").c_str(), "*.dll", 1);
        while (char* p = finder.Next()) found.push_back(std::string(p).substr(root.size()));
    }
    // Files come first in each folder, in order of name, and then each subfolder is walked to its
    // end: m before z, and z/c.so before z/y/d.so. Cutting off the root leaves one slash in front,
    // so its trailing slash was not doubled.
    EXPECT_EQ(found, (std::vector<std::string>{"/a.so", "/b.dll", "/m/e.so", "/z/c.so", "/z/y/d.so"}));

    found.clear();
    // Without subfolders m/notes.txt is not reached. The root is given without a trailing slash
    // this time, and the result still has one.
    QzFileFinder flat(root.c_str(), "*.txt", 0);
    while (char* p = flat.Next()) found.push_back(std::string(p).substr(root.size()));
    EXPECT_EQ(found, (std::vector<std::string>{"/x.txt"}));

    QzFileFinder none((root + "/missing").c_str(), "*.dll", 1);
    // A folder that does not exist gives an empty walk, not an error.
    EXPECT_EQ(none.Next(), nullptr);
}

TEST(KernelSettings, FinderSkipsNamesWhosePathWouldNotFit) {
    // The longest path given has 259 characters, leaving room for its end.
    zelktest::TempDir dir;
    std::string root = dir.Path().string();
    // Pads the folder to exactly 150 characters: the root, one slash and 149 minus the root's
    // length. The root must therefore not be longer than 149, since the unsigned subtraction would
    // wrap.
    std::string folder = root + "/" + std::string(149 - root.size(), 'f');
    ASSERT_EQ(folder.size(), 150u);
    const std::size_t room = QzFileFinder::kPathSize - 1;
    // With room at 259 the name gets 259 - 150 - 1 - 4 = 104 letters and ".txt", so the whole path
    // has 150 + 1 + 108 = 259 characters.
    std::string fits = std::string(room - folder.size() - 1 - 4, 'a') + ".txt";
    // One letter more than the name above makes a path of 260 characters, the shortest that must
    // be skipped.
    std::string over = std::string(room - folder.size() - 4, 'b') + ".txt";
    Touch(std::filesystem::path(folder) / fits);
    Touch(std::filesystem::path(folder) / over);
    QzFileFinder finder(folder.c_str(), "*.txt", 0);
    std::vector<std::string> found;
    while (char* p = finder.Next()) found.push_back(p);
    EXPECT_EQ(found, (std::vector<std::string>{folder + "/" + fits}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size(), room);
}

TEST(KernelSettings, FinderKeepsBackslashFolders) {
    // A folder written with backslashes gets one backslash before each name.
    zelktest::TempDir dir;
    Touch(dir / "plug.so");
    std::string root = dir.Path().string();
    std::string windowsStyle = root;
    for (char& c : windowsStyle)
        if (c == '/') c = '\\';
    QzFileFinder finder((windowsStyle + "\\").c_str(), "*.dll", 0);
    char* p = finder.Next();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p), windowsStyle + "\\plug.so");
    EXPECT_EQ(finder.Next(), nullptr);
}

TEST(KernelSettings, PlainSettingsAndDefaults) {
    EXPECT_EQ(QzGetVersion(), 0x24091999u);
    // Defaults are read before their setters run; moving a setter up would make these checks fail.
    EXPECT_EQ(QzGetZelkVersion(), 0xE4u);
    QzSetZelkVersion(3, 0x120);
    EXPECT_EQ(QzGetZelkEdition(), 3u);
    EXPECT_EQ(QzGetZelkVersion(), 0x120u);
    EXPECT_EQ(QzGetJpegQuality(), 25);
    // Settings are stored as given, without a range check: 500 for the quality here and -3 for the
    // iterations below both read back unchanged.
    QzSetJpegQuality(500);
    EXPECT_EQ(QzGetJpegQuality(), 500);
    EXPECT_EQ(QzGetBehaviorMaxIteration(), 1600);
    QzSetBehaviorMaxIteration(-3);
    EXPECT_EQ(QzGetBehaviorMaxIteration(), -3);
    EXPECT_EQ(QzGetFileWriteMode(), 0u);
    QzSetFileWriteMode(9);
    EXPECT_EQ(QzGetFileWriteMode(), 9u);
    EXPECT_EQ(QzIsProfilingEnable(), 0);
    QzEnableProfiling(1);
    EXPECT_EQ(QzIsProfilingEnable(), 1);
    QzSetImageCompressionMode(2);
    EXPECT_EQ(QzGetImageCompressionMode(), 2);

    // Eight different values, so a field that was swapped or left out would show in the byte
    // comparison.
    WyImageDesc in{1, 2, 3, 4, 5, 6, 7, 8};
    QzSetDesiredTexturesVideoFormat(&in);
    // A null description is ignored and must not wipe the format just set.
    QzSetDesiredTexturesVideoFormat(nullptr);
    WyImageDesc out{};
    QzGetDesiredTexturesVideoFormat(&out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    // The start path is the folder the process was started in, so this holds as long as nothing
    // has changed the working folder. The plugins path is derived from it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(S(QzGetStartPath()), cwd);
    EXPECT_EQ(S(QzGetPluginsPath()), std::string(cwd) + "/Plugins");
    QzSetLastFileLoaded("/x/y.qcp");
    EXPECT_EQ(S(QzGetLastFileLoaded()), "/x/y.qcp");
}

TEST(KernelSettings, FileNamesAndCopies) {
    EXPECT_EQ(S(ExtractFileName("/a/b/scene.qcp")), "scene.qcp");
    // A backslash also separates folders on a platform whose own separator is the slash, and the
    // case of the letters is kept.
    EXPECT_EQ(S(ExtractFileName("C:\\data\\tex.TGA")), "tex.TGA");
    EXPECT_EQ(ExtractFileName(nullptr), nullptr);
    char* copy = QzStrdup("text");
    EXPECT_STREQ(copy, "text");
    // The copy belongs to the caller and has to be released with free, not with delete.
    std::free(copy);
    EXPECT_EQ(QzStrdup(nullptr), nullptr);
}

TEST(KernelSettings, ProfileStatsCopyTheLastFrame) {
    QzGetLastStats()->BehaviorsExecuted = 12;
    QzGetLastStats()->RenderTime = 0.5f;
    // A different number in the current statistics shows which of the two is copied: 12 is
    // expected, not 99.
    QzGetCurrentStats()->BehaviorsExecuted = 99;
    QzStats stats{};
    QzGetProfileStats(&stats);
    EXPECT_EQ(stats.BehaviorsExecuted, 12);
    EXPECT_EQ(stats.RenderTime, 0.5f);
    // A null target is accepted and nothing is written.
    QzGetProfileStats(nullptr);
    ComputeFacesAndVerticesCount();  // no level: both zero
    EXPECT_EQ(QzGetLastStats()->FaceCount, 0);
}

TEST(KernelSettings, SecureGuidAvoidsManagerGuids) {
    // Seeds the generator so that the same two guids can be drawn again once the first is taken.
    crt_srand(77);
    QzGUID first = QzGetSecureGuid();
    QzGUID second = QzGetSecureGuid();
    ASSERT_NE(first, second);
    class Holder : public QzBaseManager {
    public:
        // The guid is set during construction, because the manager must already carry it when it
        // is registered.
        explicit Holder(QzGUID g) { guid_ = g; }
        ~Holder() override { QzUnRegisterManager(this); }
    } holder(first);
    QzRegisterNewManager(&holder);
    crt_srand(77);
    // The new seed brings up first again, which the registered manager now holds, so the draw
    // moves on to second.
    EXPECT_EQ(QzGetSecureGuid(), second);
    QzUnRegisterManager(&holder);
}

TEST(KernelSettings, PlayerViewpointIsTheFirstContexts) {
    EXPECT_EQ(QzGetPlayerViewpoint(), nullptr);
    kerneltest::TestObject context(QZCID_RENDERCONTEXT, "ctx");
    kerneltest::TestObject camera(QZCID_CAMERA, "cam");
    kerneltest::TestObject other(QZCID_RENDERCONTEXT, "ctx2");
    // The second field is the context's viewpoint; the other context has none.
    kerneltest::FakeContexts().push_back({&context, &camera, nullptr, nullptr, 0});
    kerneltest::FakeContexts().push_back({&other, nullptr, nullptr, nullptr, 0});
    EXPECT_EQ(reinterpret_cast<QzObject*>(QzGetPlayerViewpoint()), &camera);
    // With its predecessor gone the second context becomes the first. Its empty viewpoint gives
    // null, and the camera is not looked for elsewhere.
    kerneltest::FakeContexts().erase(kerneltest::FakeContexts().begin());
    EXPECT_EQ(QzGetPlayerViewpoint(), nullptr);
    // The entries point to objects local to this case and must be gone before those are destroyed.
    kerneltest::FakeContexts().clear();
}

// The picture library hears of a folder only when the image list takes it:
// a folder the list already holds is not passed on again.
TEST(KernelSettings, OnlyAFolderTheImageListTakesReachesThePictureLibrary) {
    // Asks the picture library for its list anew at each call, so the same check serves before and
    // after a change.
    auto searched = [] {
        const std::vector<std::string> paths = pixafel::SearchPaths();
        return std::find(paths.begin(), paths.end(), "/pictures/here") != paths.end();
    };
    QzAddImageSearchPath("/pictures/here");
    EXPECT_TRUE(searched());
    // Removed from the picture library alone. The image list still holds the folder, so adding it
    // again is a repeat and must not be passed on.
    pixafel::RemoveSearchPath("/pictures/here");
    QzAddImageSearchPath("/pictures/here");
    EXPECT_FALSE(searched());
    QzRemoveImageSearchPath(nullptr);
}

TEST(KernelSettings, ImageAndSoundFoldersCompareAsWholeEntries) {
    struct Case {
        void (*add)(const char*);
        char* (*get)();
        void (*clear)(const char*);
    };
    // Both lists follow the same rules, so one sequence of steps runs through each set of add, get
    // and remove functions.
    const Case cases[] = {{QzAddImageSearchPath, QzGetImageSearchPath, QzRemoveImageSearchPath},
                          {QzAddSoundSearchPath, QzGetSoundSearchPath, QzRemoveSoundSearchPath}};
    for (const Case& c : cases) {
        c.add("/lib/Textures");
        c.add("/lib/Tex");       // begins the first entry: a folder of its own
        c.add("lib/Textures");   // ends it
        c.add("/lib/Textures");  // the same entry again
        c.add("/lib/Tex");
        // Five adds leave three entries in the order of their first adding; the two exact repeats
        // are dropped.
        EXPECT_EQ(S(c.get()), "/lib/Textures;/lib/Tex;lib/Textures;");
        // Removes the whole entry /lib/Tex. A plain text search would have hit the start of
        // /lib/Textures and damaged it.
        c.clear("/lib/Tex");
        EXPECT_EQ(S(c.get()), "/lib/Textures;lib/Textures;");
        c.clear("lib/Textures");
        EXPECT_EQ(S(c.get()), "/lib/Textures;");
        c.clear("/lib");  // part of an entry, not one
        EXPECT_EQ(S(c.get()), "/lib/Textures;");
        c.clear(nullptr);
    }
}
