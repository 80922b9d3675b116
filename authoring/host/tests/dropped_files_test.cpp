// Files dropped from the desktop take the organizer's kind of entity: the
// engine class by the file's extension, the path as the entity's text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSoundManager.h"
#include "host/DroppedFiles.h"
#include "sys/memory.h"
#include "uikit/UIKEntity.h"
#include "win/shellapi.h"

namespace {

TEST(DroppedFiles, EachFileMakesTheClassOfItsKind) {
    const struct {
        const char* path;
        int cls;
    } cases[] = {
        {"/home/a/Stone.BMP", QZCID_TEXTURE},
        {"c:\\maps\\film.avi", QZCID_TEXTURE},
        {"sky.jpeg", QZCID_TEXTURE},
        {"boom.wav", QZCID_SOUND},
        {"song.MID", QZCID_SOUND},
        {"walk.qsc", QZCID_BEHAVIOR},
        {"notes.txt", 0},
        {"pictures.bmp/readme", 0},
        {"noextension", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DroppedFileClass(c.path), c.cls) << c.path;
}

TEST(DroppedFiles, TheSetHoldsTheUsableFilesWithPicturesAsTheClassAsked) {
    CUIKEntitySet* set = DroppedFilesEntitySet({"/tmp/a.bmp", "/tmp/notes.txt", "/tmp/b.wav"}, QZCID_SPRITE);
    ASSERT_NE(set, nullptr);
    std::vector<std::pair<int, std::string>> got;
    for (set->Rewind(); !set->IsAtEnd(); set->Next())
        if (CUIKEntity* e = set->GetCurrent()) got.emplace_back(e->GetQzClassID(), e->GetInfoText().GetString());
    set->Release();
    const std::vector<std::pair<int, std::string>> want{{QZCID_SPRITE, "/tmp/a.bmp"}, {QZCID_SOUND, "/tmp/b.wav"}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(DroppedFilesEntitySet({"/tmp/notes.txt"}, QZCID_TEXTURE), nullptr) << "nothing usable, no set";
}

TEST(DroppedFiles, ALoadPluginsExtensionsMakeThreeDEntities) {
    // The plug-in lists " .Xyz, 3ds ,.lwo": each extension is read without
    // its spaces and dot, and told without regard to case.
    const std::filesystem::path plugin = std::filesystem::path(HOST_MODULE_DIR) / "host_test_extensions_plugin.so";
    QzGetSaveLoadManager()->Reset();
    ASSERT_EQ(QzGetSaveLoadManager()->RegisterPlugin(plugin.string().c_str()), QZ_OK);
    EXPECT_EQ(LoadPluginExtensions(), (std::vector<std::string>{"Xyz", "3ds", "lwo"}));
    const struct {
        const char* path;
        int cls;
    } cases[] = {
        {"/m/house.xyz", QZCID_3DENTITY}, {"tree.3DS", QZCID_3DENTITY}, {"a.LWO", QZCID_3DENTITY}, {"b.obj", 0}};
    for (const auto& c : cases) EXPECT_EQ(DroppedFileClass(c.path), c.cls) << c.path;
    QzGetSaveLoadManager()->Reset();
    EXPECT_EQ(DroppedFileClass("tree.3ds"), 0) << "without the plug-in";
}

TEST(DroppedFiles, ADropsNamesAndPointAreReadWhole) {
    // The block a drop from the desktop brings: the header, each name with
    // its NUL, and a second NUL at the end.
    const std::vector<std::string> names{"/data/a.wav", "c:\\maps\\Stone.bmp", "x"};
    SIZE_T bytes = sizeof(DROPFILES) + 1;
    for (const std::string& n : names) bytes += n.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    ASSERT_NE(block, nullptr);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->pt = POINT{12, 34};
    char* p = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
    for (const std::string& n : names) {
        std::memcpy(p, n.c_str(), n.size() + 1);
        p += n.size() + 1;
    }
    GlobalUnlock(block);
    const auto drop = reinterpret_cast<HDROP>(block);
    POINT at{-1, -1};
    EXPECT_EQ(DroppedFileNames(drop, &at), names);
    EXPECT_EQ(at.x, 12);
    EXPECT_EQ(at.y, 34);
    EXPECT_EQ(DroppedFileNames(drop, nullptr), names);
    GlobalFree(block);
    // A handle that holds no drop: no names, and the point at the origin.
    at = POINT{-1, -1};
    EXPECT_EQ(DroppedFileNames(nullptr, &at), std::vector<std::string>{});
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

TEST(DroppedFiles, TheSoundManagersFormatsMakeSounds) {
    // The reader names "ogg" and ".Mp3": both are read without the dot and
    // told without regard to case.
    ASSERT_EQ(QzGetSoundManager()->RegisterSoundReaders(std::string(HOST_SOUND_READER_DIR).c_str()), 0);
    const struct {
        const char* path;
        int cls;
    } cases[] = {{"/music/theme.ogg", QZCID_SOUND}, {"hit.MP3", QZCID_SOUND}, {"gg", 0}, {"a.p3", 0}};
    for (const auto& c : cases) EXPECT_EQ(DroppedFileClass(c.path), c.cls) << c.path;
}

}  // namespace
