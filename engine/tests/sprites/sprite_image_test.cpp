// Sprites over the OpenGL render engine: image slots and the size they give,
// shared images, copies, embedded or external images in chunks and files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestFiles.h"
#include "SpriteTestSupport.h"
#include "WyImage.h"
#include "win/windef.h"
#include "zelktest/AviWriter.h"
#include "zelktest/TestSupport.h"

namespace {

// Checks sprites on a running render engine: images are created or loaded into numbered slots, and
// these set the sprite's size and source rectangle. A sprite can also share another's image, and
// the tests follow who owns it through deletion, copying and saving. Chunks carry pixels or bare
// file names; the fixture adds its temporary folder to the image search path so that such names
// are found again on load. The file write mode and the search path are global, so the fixture
// resets them around each test.
class Sprite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.Started());
        // The write mode outlives a test, and one test below changes it, so it is set to a known
        // value here as well as afterwards.
        QzSetFileWriteMode(0);
        QzAddImageSearchPath(dir.Path().string().c_str());
    }
    // Runs before the members are destroyed, so the folder's path can still be read and the engine
    // is still there. It also runs after a failed test body.
    void TearDown() override {
        QzRemoveImageSearchPath(dir.Path().string().c_str());
        QzSetFileWriteMode(0);
    }
    // An 8x6 image file whose pixel (x, y) is x * 16 + y.
    std::string ImageFile(const char* name) {
        // The sprite serves just to write the file and is destroyed before returning; the tests
        // load the picture back by path.
        QzSprite* maker = CreateQzSprite("maker");
        maker->Create(8, 6, 32, 0);
        // The value stays within the low byte: the last pixel (7, 5) is 7 * 16 + 5 = 117. No two
        // pixels are equal, so a flipped or shifted image is noticed.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) maker->SetPixel(x, y, 0xFF000000ul | static_cast<unsigned long>(x * 16 + y), 0);
        std::string path = (dir.Path() / name).string();
        // EXPECT is used because a fatal gtest assertion needs a function returning void, and this
        // one returns the path.
        EXPECT_NE(maker->SaveImage(const_cast<char*>(path.c_str()), 0), 0);
        QzDestroyObject(maker);
        return path;
    }
    // The mask drops the top byte, so alpha is not compared. A failed ASSERT leaves this helper
    // but not the test that called it.
    static void ExpectImage(QzSprite* s, int slot) {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(s->GetPixel(x, y, slot) & 0xFFFFFFu, static_cast<unsigned long>(x * 16 + y)) << x << "," << y;
    }
    // Declared before the folder, so it is destroyed after it: members go in reverse order.
    spritetest::Engine engine;
    zelktest::TempDir dir;
};

// Returns the rectangle by value, so a test can compare a single edge in one line.
RECT Source(QzSprite* s) {
    RECT r{};
    s->GetSourceRect(&r);
    return r;
}

TEST_F(Sprite, ClassAndRenderObject) {
    // The count is compared with its earlier value and not with a fixed number, as other sprites
    // may already exist.
    const int before = QzGetCurrentStats()->SpriteCount;
    QzSprite* s = CreateQzSprite("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetClassID(), QZCID_SPRITE);
    EXPECT_NE(s->GetWySprite(), nullptr);
    // The link runs both ways, and code holding just the render sprite relies on it. It has to be
    // kept when images are shared, released or copied.
    EXPECT_EQ(WySpriteToQzSprite(s->GetWySprite()), s) << "the render sprite answers for its engine sprite";
    EXPECT_EQ(QzGetCurrentStats()->SpriteCount, before + 1);
    EXPECT_EQ(s->GetSlotCount(), 0);
    EXPECT_EQ(s->GetSharedSprite(), nullptr);
    QzDestroyObject(s);
    EXPECT_EQ(QzGetCurrentStats()->SpriteCount, before);
}

TEST_F(Sprite, LoadingIntoSlotZeroResetsSizeAndSourceOtherSlotsOnlyTheSize) {
    std::string file = ImageFile("pic.bmp");
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->LoadImageA(const_cast<char*>(file.c_str()), 0), 1);
    int w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(Source(s).right, 8);
    EXPECT_EQ(Source(s).bottom, 6);
    ExpectImage(s, 0);

    // A partial source and a 1x1 size are set first, so the next load shows which of the two it
    // replaces.
    RECT part{1, 1, 3, 3};
    s->SetSourceRect(&part);
    s->SetSize(1, 1);
    ASSERT_EQ(s->LoadImageA(const_cast<char*>(file.c_str()), 2), 1);
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(Source(s).left, 1);
    EXPECT_EQ(Source(s).right, 3) << "slot 2 keeps the source rectangle";
    // Slot 1 was never filled; the count follows the highest slot used, 2, plus one.
    EXPECT_EQ(s->GetSlotCount(), 3);
    ExpectImage(s, 2);

    // A failed load changes nothing.
    s->SetSize(2, 2);
    EXPECT_EQ(s->LoadImageA(const_cast<char*>("nowhere/missing.bmp"), 0), 0);
    EXPECT_EQ(s->LoadImageA(nullptr, 0), 0);
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(Source(s).left, 1);
    QzDestroyObject(s);
}

TEST_F(Sprite, HomogeneousSizeSurvivesImages) {
    std::string file = ImageFile("pic.bmp");
    QzSprite* s = CreateQzSprite("s");
    // In this mode the size is a fraction of the screen, so the 8x6 pixels of the image must not
    // overwrite it. In pixel mode the same load would set 8 and 6.
    s->SetHomogenousCoordinates(1);
    s->SetSize(0.5f, 0.25f);
    ASSERT_EQ(s->LoadImageA(const_cast<char*>(file.c_str()), 0), 1);
    float w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 0.5f);
    EXPECT_EQ(h, 0.25f);
    QzDestroyObject(s);
}

TEST_F(Sprite, CreateGivesSizeAndSourceWhateverTheSlot) {
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->Create(16, 8, 32, 0), 1);
    // Narrows the source, so that the second Create has something to reset. Unlike a file loaded
    // into slot 2, an image created in slot 1 restores the full source rectangle.
    RECT part{1, 1, 3, 2};
    s->SetSourceRect(&part);
    ASSERT_EQ(s->Create(16, 8, 32, 1), 1);
    int w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(Source(s).left, 0) << "the whole image again";
    EXPECT_EQ(Source(s).top, 0);
    EXPECT_EQ(Source(s).right, 16);
    EXPECT_EQ(Source(s).bottom, 8);
    EXPECT_EQ(s->GetSlotCount(), 2);
    EXPECT_EQ(s->GetBitsPerPixel(), 32);
    // A zero width is refused with 0, not made into an empty image.
    EXPECT_EQ(s->Create(0, 8, 32, 0), 0);
    QzDestroyObject(s);
}

TEST_F(Sprite, DescriptionWordsAndSlots) {
    QzSprite* s = CreateQzSprite("s");
    // Slots are filled in order from 0, so slot 2 exists when it is made current below.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(s->Create(4, 2, 32, i), 1);
    s->SetTransparent(1);
    s->SetTransparentColor(0x00123456ul);
    EXPECT_NE(s->SetCurrentSlot(2), 0);
    EXPECT_EQ(s->IsTransparent(), 1);
    EXPECT_EQ(s->GetTransparentColor(), 0x00123456ul);
    EXPECT_EQ(s->GetCurrentSlot(), 2);
    EXPECT_EQ(s->GetWidth(), 4);
    EXPECT_EQ(s->GetHeight(), 2);
    WyImageDesc format{};
    EXPECT_EQ(s->GetSystemTextureDesc(&format), 1);
    // A null description is reported as failure, not written through.
    EXPECT_EQ(s->GetSystemTextureDesc(nullptr), 0);
    EXPECT_EQ(s->IsInVideoMemory(), 0);

    // Pixels out of the image are refused, not written past it.
    EXPECT_EQ(s->SetPixel(4, 0, 0xFFFFFFFFul, 0), 0);
    EXPECT_EQ(s->SetPixel(-1, 0, 0xFFFFFFFFul, 0), 0);
    // Row 2 is the first row past a height of 2. Reading out there answers 0, which a black pixel
    // with zero alpha would give too, so the result alone does not tell them apart.
    EXPECT_EQ(s->GetPixel(0, 2, 0), 0ul);

    // The slot's own bitmap is handed back to the same slot, so the size and format are sure to
    // match.
    void* bitmap = s->GetSlotBitmap(1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(s->SetSlotBitmap(bitmap, 1), 1);

    EXPECT_EQ(s->ReleaseAllSlots(), 1);
    EXPECT_EQ(s->GetSlotCount(), 0);
    QzDestroyObject(s);
}

TEST_F(Sprite, AMovieKeepsItsNameAndItsSlots) {
    QzSprite* s = CreateQzSprite("s");
    // Two images exist before the movie is named, so the saved chunk shows that the movie's name
    // takes the place of both the bitmaps and the file names.
    ASSERT_EQ(s->Create(4, 2, 32, 0), 1);
    ASSERT_EQ(s->Create(4, 2, 32, 1), 1);
    // No such movie: the name is kept all the same, as the file will name it.
    EXPECT_EQ(s->LoadMovie(const_cast<char*>("films/clip.avi"), 0, 0, 16), 0);
    EXPECT_STREQ(s->GetAviFileName(), "films/clip.avi");
    s->SetSlotCount(2);
    // Read back instead of assuming 2, since the check is that the release leaves the number
    // alone, whatever it is.
    const int slots = s->GetSlotCount();
    // Success is reported although nothing is released: the kept movie name is enough for the
    // sprite to count as a movie, even though the film did not load.
    EXPECT_EQ(s->ReleaseAllSlots(), 1);
    EXPECT_EQ(s->GetSlotCount(), slots) << "a movie's slots are not released";

    QzStateChunk* chunk = s->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    // Besides testing for the block, this leaves the chunk positioned on it, and the read below
    // depends on that. Another search in between would make it read from the wrong place.
    ASSERT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_MOVIE));
    char* name = nullptr;
    chunk->ReadString(&name);
    // The folder "films/" is dropped on saving, so the file can be found through the search path
    // on another machine.
    EXPECT_STREQ(name, "clip.avi");
    // The string read from a chunk belongs to the caller and is freed with delete[].
    delete[] name;
    EXPECT_FALSE(spritetest::Has(chunk, QZSPRITE_CHUNK_COMPRESSEDBITMAPS));
    EXPECT_FALSE(spritetest::Has(chunk, QZSPRITE_CHUNK_FILENAMES));
    EXPECT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_TRANSPARENCY));
    EXPECT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_CURRENTSLOT));
    // Loaded where the image folders hold a file of that name: the movie is
    // asked for by its path there.
    zelktest::WriteFile(dir / "clip.avi", "not a movie");
    QzSprite* back = CreateQzSprite("back");
    // The load succeeds even though the file found is no real movie; a film that cannot be opened
    // does not fail the sprite.
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    ASSERT_NE(back->GetAviFileName(), nullptr);
    EXPECT_EQ(std::string(back->GetAviFileName()), (dir / "clip.avi").string());
    QzDestroyObject(back);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(s);
}

TEST_F(Sprite, ALoadedMovieGivesItsSizeAndTheWholeFrameAsSource) {
    // One frame of 4x2 pixels in a single colour, used twice; just the frame size matters to the
    // checks.
    std::vector<std::uint32_t> frame(4 * 2, 0xFF0000u);
    std::string movie = (dir / "m.avi").string();
    ASSERT_TRUE(zelktest::WriteFile(movie, zelktest::MakeAvi(4, 2, 5, {frame, frame})));
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->Create(16, 8, 32, 0), 1);
    // With the 16x8 image and this partial source set first, the movie has to replace both the
    // size and the source rectangle.
    RECT part{1, 1, 3, 2};
    s->SetSourceRect(&part);
    ASSERT_EQ(s->LoadMovie(movie.data(), 0, 0, 16), 1);
    int w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    const RECT source = Source(s);
    EXPECT_EQ(source.left, 0);
    EXPECT_EQ(source.top, 0);
    EXPECT_EQ(source.right, 4);
    EXPECT_EQ(source.bottom, 2);
    QzDestroyObject(s);
}

// ---- sharing ----

TEST_F(Sprite, DeletingTheOwnerGivesTheSharerAFreshImage) {
    // The sharer holds no image of its own while sharing, so when the owner goes it must be given
    // a new render sprite or it would point at a deleted one.
    QzSprite* owner = CreateQzSprite("owner");
    QzSprite* sharer = CreateQzSprite("sharer");
    ASSERT_EQ(owner->Create(8, 4, 32, 0), 1);
    sharer->ShareSpriteImage(owner);
    // The same render sprite, not an equal copy. The size is taken over as well, as the next lines
    // check.
    EXPECT_EQ(sharer->GetWySprite(), owner->GetWySprite());
    EXPECT_EQ(sharer->GetSharedSprite(), owner);
    int w = 0, h = 0;
    sharer->GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // The dependency runs one way: the sharer uses the owner, which is also what brings the owner
    // into a file when the sharer is saved.
    EXPECT_EQ(QzIsObjectUsed(sharer, owner), 1);
    EXPECT_EQ(QzIsObjectUsed(owner, sharer), 0);

    QzDestroyObject(owner);
    EXPECT_EQ(sharer->GetSharedSprite(), nullptr);
    ASSERT_NE(sharer->GetWySprite(), nullptr);
    // The new render sprite must point back to the sharer and not to the sprite just destroyed.
    EXPECT_EQ(WySpriteToQzSprite(sharer->GetWySprite()), sharer);
    EXPECT_EQ(sharer->GetSlotCount(), 0) << "the fresh image is empty";
    EXPECT_EQ(sharer->Create(2, 2, 32, 0), 1);
    QzDestroyObject(sharer);
}

TEST_F(Sprite, DeletingTheSharerLeavesTheOwnersImage) {
    QzSprite* owner = CreateQzSprite("owner");
    ASSERT_EQ(owner->Create(8, 4, 32, 0), 1);
    // One marked pixel is enough to tell later whether the owner's image survived.
    owner->SetPixel(3, 2, 0xFF00FF00ul, 0);
    owner->Notify(QZNOTIFY_CHECK, 0, 0);  // sharing with no one: nothing to check
    EXPECT_EQ(owner->GetPixel(3, 2, 0) & 0xFFFFFFu, 0x00FF00ul);
    QzSprite* sharer = CreateQzSprite("sharer");
    sharer->ShareSpriteImage(owner);
    EXPECT_EQ(sharer->GetPixel(3, 2, 0) & 0xFFFFFFu, 0x00FF00ul);
    // The sharer's destruction must skip the render sprite, which still belongs to the owner.
    QzDestroyObject(sharer);
    EXPECT_EQ(owner->GetWidth(), 8);
    EXPECT_EQ(owner->GetPixel(3, 2, 0) & 0xFFFFFFu, 0x00FF00ul);
    QzDestroyObject(owner);
}

TEST_F(Sprite, SharingAlwaysPointsAtTheImagesOwner) {
    QzSprite* a = CreateQzSprite("a");
    QzSprite* b = CreateQzSprite("b");
    QzSprite* c = CreateQzSprite("c");
    ASSERT_EQ(a->Create(4, 4, 32, 0), 1);
    b->ShareSpriteImage(a);
    // The target is itself a sharer, so the link is followed to a. With one level at most, an
    // owner's deletion has to look just for sprites that point at it directly.
    c->ShareSpriteImage(b);
    EXPECT_EQ(c->GetSharedSprite(), a) << "a sharer of a sharer shares with the owner";
    EXPECT_EQ(c->GetWySprite(), a->GetWySprite());
    a->ShareSpriteImage(a);
    EXPECT_EQ(a->GetSharedSprite(), nullptr) << "sharing with itself changes nothing";

    // The owner taking another image first sends its sharers back to their own.
    QzSprite* d = CreateQzSprite("d");
    ASSERT_EQ(d->Create(2, 2, 32, 0), 1);
    // By now b and c both share from a. If they were not detached first, they would be left using
    // an image that a gives up, or form a chain through a to d.
    a->ShareSpriteImage(d);
    EXPECT_EQ(b->GetSharedSprite(), nullptr);
    EXPECT_EQ(c->GetSharedSprite(), nullptr);
    EXPECT_NE(b->GetWySprite(), nullptr);
    EXPECT_NE(b->GetWySprite(), d->GetWySprite());
    EXPECT_EQ(a->GetWidth(), 2);

    // Null ends the sharing: a gets a render sprite of its own and d keeps its image.
    a->ShareSpriteImage(nullptr);
    EXPECT_EQ(a->GetSharedSprite(), nullptr);
    EXPECT_NE(a->GetWySprite(), d->GetWySprite());
    EXPECT_EQ(d->GetWidth(), 2) << "a sharer never deletes the shared image";
    for (QzSprite* s : {a, b, c, d}) QzDestroyObject(s);
}

TEST_F(Sprite, MemorySizeCountsOnlyAnOwnImage) {
    // Names of one length: the name counts in the size.
    QzSprite* owner = CreateQzSprite("owner");
    QzSprite* sharer = CreateQzSprite("share");
    Qz2dEntity* plain = CreateQz2dEntity("plain");
    ASSERT_EQ(owner->Create(16, 16, 32, 0), 1);
    sharer->ShareSpriteImage(owner);
    // A sharer costs 12 bytes more than a plain entity, with no pixels counted, so a shared image
    // is not counted twice.
    EXPECT_EQ(QzGetObjectSize(sharer), QzGetObjectSize(plain) + 12);
    // 16 * 16 pixels of 4 bytes are 1024; being greater than the sum ending in - 1 means at least
    // that much on top of the fields.
    EXPECT_GT(QzGetObjectSize(owner), QzGetObjectSize(plain) + 12 + 16 * 16 * 4 - 1);
    QzDestroyObject(plain);
    QzDestroyObject(sharer);
    QzDestroyObject(owner);
}

// ---- copies ----

TEST_F(Sprite, CopyChangesNothingCreateCopyCopiesTheImage) {
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->Create(8, 4, 32, 0), 1);
    s->SetPixel(1, 1, 0xFF0000FFul, 0);
    // Position, size and a pixel are all set away from their defaults, so each way of copying
    // shows what it takes along.
    s->SetPosition(5, 6);
    s->SetSize(20, 20);

    QzSprite* other = CreateQzSprite("other");
    QzObject* target = other;
    QzCopyContext context;
    context.target = &target;
    // Copy reports success but does nothing, so callers cannot rely on the result as a sign that
    // the target was filled. CreateCopy is the call that copies the image.
    EXPECT_EQ(s->Copy(&context), QZ_OK);
    int x = 0, y = 0;
    other->GetPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(other->GetSlotCount(), 0);

    EXPECT_EQ(s->CreateCopy(const_cast<char*>("c"), nullptr), QZERR_INVALIDPARAMETER);
    // The target still holds the other sprite here. A sprite of the same class is refused, while
    // null or a derived class such as the sprite text below is accepted.
    EXPECT_EQ(s->CreateCopy(const_cast<char*>("c"), &target), QZERR_INVALIDPARAMETER) << "exactly a sprite";
    target = nullptr;
    ASSERT_EQ(s->CreateCopy(const_cast<char*>("c"), &target), QZ_OK);
    auto* copy = static_cast<QzSprite*>(target);
    EXPECT_EQ(copy->GetClassID(), QZCID_SPRITE);
    EXPECT_NE(copy->GetWySprite(), s->GetWySprite());
    EXPECT_EQ(WySpriteToQzSprite(copy->GetWySprite()), copy);
    copy->GetPosition(&x, &y);
    EXPECT_EQ(x, 5);
    int w = 0, h = 0;
    copy->GetSize(&w, &h);
    // Not the 20 that was set on the original: creating the image in the copy sets the size again
    // from the bitmap.
    EXPECT_EQ(w, 8) << "the copy takes the bitmap's size";
    EXPECT_EQ(copy->GetPixel(1, 1, 0) & 0xFFFFFFu, 0x0000FFul);
    // Writing to the copy and then reading the original proves that the pixels are not shared.
    copy->SetPixel(1, 1, 0xFFFFFFFFul, 0);
    EXPECT_EQ(s->GetPixel(1, 1, 0) & 0xFFFFFFu, 0x0000FFul) << "own image";

    // Into a sprite text (derived), and from a sharing sprite.
    QzSpriteText* text = CreateQzSpriteText("t");
    target = text;
    ASSERT_EQ(s->CreateCopy(const_cast<char*>("t"), &target), QZ_OK);
    EXPECT_EQ(text->GetWidth(), 8);
    QzSprite* sharer = CreateQzSprite("sharer");
    sharer->ShareSpriteImage(s);
    target = nullptr;
    ASSERT_EQ(sharer->CreateCopy(const_cast<char*>("c2"), &target), QZ_OK);
    // Copying a sharer copies the link, not the pixels, so the new sprite points at the same
    // owner.
    EXPECT_EQ(static_cast<QzSprite*>(target)->GetSharedSprite(), s);
    QzDestroyObject(target);
    QzDestroyObject(sharer);
    QzDestroyObject(text);
    QzDestroyObject(copy);
    QzDestroyObject(other);
    QzDestroyObject(s);
}

// ---- chunks and files ----

TEST_F(Sprite, EmbeddedImagesRoundTripInTheFileChunk) {
    std::string file = ImageFile("pic.bmp");
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->LoadImageA(const_cast<char*>(file.c_str()), 0), 1);
    ASSERT_EQ(s->LoadImageA(const_cast<char*>(file.c_str()), 1), 1);
    // Changed in memory after loading, so slot 1 no longer matches the file. The check after
    // loading can then tell whether the pixels came from the chunk or the disk.
    s->SetPixel(0, 0, 0xFF00FF00ul, 1);
    s->SetTransparent(1);
    s->SetTransparentColor(0x00010203ul);
    s->SetCurrentSlot(1);

    QzStateChunk* chunk = s->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), QZCID_SPRITE);
    EXPECT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_COMPRESSEDBITMAPS));
    ASSERT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_FILENAMES));
    // The block starts with the slot count and is followed by the names in slot order. These reads
    // continue from where the test above left the chunk.
    EXPECT_EQ(chunk->ReadInt(), 2);
    char* name = nullptr;
    chunk->ReadString(&name);
    EXPECT_STREQ(name, "pic.bmp") << "names travel without folders";
    delete[] name;
    // The colour comes first and the on or off word second.
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZSPRITE_CHUNK_TRANSPARENCY, 2),
              (std::vector<std::uint32_t>{0x00010203u, 1u}));
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZSPRITE_CHUNK_CURRENTSLOT, 1), (std::vector<std::uint32_t>{1u}));

    QzSprite* back = CreateQzSprite("back");
    EXPECT_EQ(back->Load(nullptr), QZERR_INVALIDPARAMETER);
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    EXPECT_EQ(back->GetSlotCount(), 2);
    ExpectImage(back, 0);
    EXPECT_EQ(back->GetPixel(0, 0, 1) & 0xFFFFFFu, 0x00FF00ul) << "pixels come from the chunk, not the file";
    EXPECT_NE(back->GetSlotFileName(0), nullptr);
    EXPECT_EQ(back->IsTransparent(), 1);
    EXPECT_EQ(back->GetTransparentColor(), 0x00010203ul);
    EXPECT_EQ(back->GetCurrentSlot(), 1);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(s);
}

TEST_F(Sprite, ExternalImagesAreReloadedFromTheirFiles) {
    std::string file = ImageFile("pic.bmp");
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->LoadImageA(const_cast<char*>(file.c_str()), 0), 1);
    RECT part{2, 2, 4, 4};
    s->SetSourceRect(&part);
    // Switches to saving names without pixels. It stays in force for the second save below and is
    // undone by TearDown.
    QzSetFileWriteMode(0x2);
    QzStateChunk* chunk = s->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_FALSE(spritetest::Has(chunk, QZSPRITE_CHUNK_COMPRESSEDBITMAPS));
    EXPECT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_FILENAMES));

    QzSprite* back = CreateQzSprite("back");
    // The chunk holds just a bare name, so this depends on the fixture's folder being on the
    // search path.
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    ExpectImage(back, 0);
    int w = 0, h = 0;
    back->GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    // A direct load into slot 0 would have reset the source to the whole image, so the saved
    // rectangle has to be applied again or protected while the files are loaded.
    EXPECT_EQ(Source(back).left, 2) << "the saved source rectangle stays";
    DeleteQzStateChunk(chunk);

    // A created image has no file: it is embedded even in that mode.
    QzSprite* made = CreateQzSprite("made");
    made->Create(2, 2, 32, 0);
    chunk = made->Save(nullptr, 0);
    EXPECT_TRUE(spritetest::Has(chunk, QZSPRITE_CHUNK_COMPRESSEDBITMAPS));
    DeleteQzStateChunk(chunk);
    QzDestroyObject(made);
    QzDestroyObject(back);
    QzDestroyObject(s);
}

TEST_F(Sprite, DamagedSlotCountsAreRefused) {
    // The count word and one name of three words: room for three slots at
    // most, each at least a word.
    struct Case {
        // The count is written as given, however many names follow, so the reader has to check it
        // against the size of the block.
        std::int32_t count;
        int slots;
    } cases[] = {{0x7FFFFFFF, 0}, {4, 0}, {3, 3}};
    for (const Case& c : cases) {
        QzStateChunk* chunk = CreateQzStateChunk(QZCID_SPRITE);
        chunk->StartWrite();
        chunk->WriteIdentifier(QZSPRITE_CHUNK_FILENAMES);
        chunk->WriteInt(c.count);
        chunk->WriteString("a.bmp");
        chunk->CloseChunk();
        // 16 bytes are four words: one for the count and three for the string. After the count,
        // three words remain, so 3 fits, while 4 and 0x7FFFFFFF do not.
        ASSERT_EQ(chunk->SeekIdentifierAndReturnSize(QZSPRITE_CHUNK_FILENAMES), 16);
        QzSprite* s = CreateQzSprite("s");
        // A refused count does not fail the load; the sprite just ends up without slots.
        EXPECT_EQ(s->Load(chunk), QZ_OK);
        EXPECT_EQ(s->GetSlotCount(), c.slots) << c.count;
        DeleteQzStateChunk(chunk);
        QzDestroyObject(s);
    }
}

TEST_F(Sprite, TruncatedBitmapsFallBackToTheNamedFiles) {
    // Written for its side effect: the chunk below names the picture without a folder, and the
    // load finds it through the search path.
    std::string file = ImageFile("pic.bmp");
    // Two slots announced, their bitmaps missing: the names are loaded.
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_SPRITE);
    chunk->StartWrite();
    chunk->WriteIdentifier(QZSPRITE_CHUNK_COMPRESSEDBITMAPS);
    chunk->WriteInt(2);
    chunk->WriteDword(0);
    chunk->WriteDword(0);
    chunk->WriteIdentifier(QZSPRITE_CHUNK_FILENAMES);
    // One name against two announced bitmaps: the names block brings its own count, and slot 0 is
    // filled from it.
    chunk->WriteInt(1);
    chunk->WriteString("pic.bmp");
    chunk->CloseChunk();
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->Load(chunk), QZ_OK);
    ExpectImage(s, 0);
    int w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 8) << "a loaded file gives its size";
    DeleteQzStateChunk(chunk);
    QzDestroyObject(s);
}

TEST_F(Sprite, StateChunkCarriesTransparencySlotAndSharing) {
    QzSprite* owner = CreateQzSprite("owner");
    ASSERT_EQ(owner->Create(4, 4, 32, 0), 1);
    // The second slot makes it possible to select slot 1 through the sharer.
    ASSERT_EQ(owner->Create(4, 4, 32, 1), 1);
    QzSprite* s = CreateQzSprite("s");
    s->ShareSpriteImage(owner);
    s->SetTransparentColor(0x00FF00FFul);
    s->SetTransparent(1);
    s->SetCurrentSlot(1);
    QzStateChunk* none = s->SaveState(0);
    EXPECT_FALSE(spritetest::Has(none, QZSPRITE_CHUNK_TRANSPARENCY));
    EXPECT_FALSE(spritetest::Has(none, QZSPRITE_CHUNK_SHARED));
    DeleteQzStateChunk(none);
    // Each block follows its own bit.
    const std::uint32_t blocks[] = {QZSPRITE_CHUNK_TRANSPARENCY, QZSPRITE_CHUNK_CURRENTSLOT, QZSPRITE_CHUNK_SHARED};
    for (std::uint32_t bit : blocks) {
        QzStateChunk* one = s->SaveState(bit);
        // All nine pairs of asked bit and block are checked, so a block written under the wrong
        // bit is caught, and so is one written without being asked for.
        for (std::uint32_t block : blocks) EXPECT_EQ(spritetest::Has(one, block), block == bit) << bit << " " << block;
        DeleteQzStateChunk(one);
    }

    QzStateChunk* chunk =
        s->SaveState(QZSPRITE_CHUNK_TRANSPARENCY | QZSPRITE_CHUNK_CURRENTSLOT | QZSPRITE_CHUNK_SHARED);
    EXPECT_FALSE(spritetest::Has(chunk, QZSPRITE_CHUNK_COMPRESSEDBITMAPS)) << "no bitmap in a state chunk";
    QzSprite* back = CreateQzSprite("back");
    EXPECT_EQ(back->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    ASSERT_EQ(back->ReadState(chunk), QZ_OK);
    // The chunk refers to the owner, which is still alive, so the reader shares with that same
    // object and not with a copy.
    EXPECT_EQ(back->GetSharedSprite(), owner);
    EXPECT_EQ(back->IsTransparent(), 1);
    EXPECT_EQ(back->GetTransparentColor(), 0x00FF00FFul);
    EXPECT_EQ(back->GetCurrentSlot(), 1);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(s);
    QzDestroyObject(owner);
}

TEST_F(Sprite, AFileOfASharingSpriteBringsTheOwner) {
    std::string path = (dir.Path() / "sprites.nmo").string();
    QzSprite* owner = CreateQzSprite("owner");
    ASSERT_EQ(owner->Create(4, 2, 32, 0), 1);
    owner->SetPixel(1, 1, 0xFF0000FFul, 0);
    QzSprite* sharer = CreateQzSprite("sharer");
    sharer->ShareSpriteImage(owner);

    std::vector<QzObject*> loaded;
    // Just the sharer is handed over; the owner has to reach the file through the sharer's
    // dependency on it.
    ASSERT_TRUE(qztest::SaveAndLoad(sharer, path, loaded));
    QzSprite* owner2 = nullptr;
    QzSprite* sharer2 = nullptr;
    for (QzObject* o : loaded) {
        // Skips the originals and anything that is not a sprite, which leaves the two newly loaded
        // sprites.
        if (o == owner || o == sharer || o->GetClassID() != QZCID_SPRITE) continue;
        auto* s = static_cast<QzSprite*>(o);
        // The load order is not assumed: the sprite that shares is the sharer, and the other one
        // is the owner.
        if (s->GetSharedSprite())
            sharer2 = s;
        else
            owner2 = s;
    }
    ASSERT_NE(owner2, nullptr);
    ASSERT_NE(sharer2, nullptr);
    // The link must lead to the loaded owner, not to the original, which is still alive under the
    // same name.
    EXPECT_EQ(sharer2->GetSharedSprite(), owner2);
    EXPECT_EQ(sharer2->GetPixel(1, 1, 0) & 0xFFFFFFu, 0x0000FFul);
    for (QzObject* o : loaded) QzDestroyObject(o);
    QzDestroyObject(sharer);
    QzDestroyObject(owner);
}

}  // namespace
