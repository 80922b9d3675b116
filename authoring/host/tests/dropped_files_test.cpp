// Files dropped from the desktop take the organizer's kind of entity: the
// engine class by the file's extension, the path as the entity's text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "host/DroppedFiles.h"
#include "uikit/UIKEntity.h"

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

}  // namespace
