// Textures over the OpenGL render engine: description words, slots, video
// formats, movies and the two ways of saving slots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "ResourceTestSupport.h"
#include "WyImage.h"
#include "win/wingdi.h"
#include "zelktest/TestSupport.h"

namespace {

// Runs textures through their slots of pixels: writing and reading them, saving them to state
// chunks, loading those into a second texture, and copying. Most tests start from MakeTexture and
// compare colours with the alpha byte masked off. The fixture resets the file write mode around
// each test, because that global setting decides whether SaveState stores pixels or only file
// names. Search paths and the compression mode are global too, and the tests that change them
// restore them at their end. Chunks inspected by hand need StartRead, then a seek, then reads in
// the order written.
class Texture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.Started());
        QzSetFileWriteMode(0);
    }
    // TearDown runs even when a failed ASSERT ends the test body early, so a names-only mode set
    // by one test does not reach the next.
    void TearDown() override { QzSetFileWriteMode(0); }
    restest::Engine engine;
};

// Slots are created in order from 0, each 4 by 2 pixels at 32 bits. Zero slots gives an empty
// texture for callers that want another size. The result is null if the texture cannot be created,
// so callers assert on it first.
QzTexture* MakeTexture(const char* name, int slots) {
    QzTexture* t = CreateQzTexture(const_cast<char*>(name));
    if (!t) return nullptr;
    for (int i = 0; i < slots; ++i) t->Create(4, 2, 32, i);
    return t;
}

TEST_F(Texture, DescriptionWordsReadBackThroughTheRenderEngine) {
    QzTexture* t = MakeTexture("t", 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetClassID(), 31);
    EXPECT_EQ(t->GetWidth(), 4);
    EXPECT_EQ(t->GetHeight(), 2);
    EXPECT_EQ(t->GetBitsPerPixel(), 32);
    EXPECT_EQ(t->GetSlotCount(), 2);
    WyImageDesc format{};
    EXPECT_EQ(t->GetSystemTextureDesc(&format), 1);
    EXPECT_EQ(format.Width, 4);
    EXPECT_EQ(t->GetSystemTextureDesc(nullptr), 0);

    t->SetTransparent(1);
    t->SetTransparentColor(0xFF00FF00ul);
    t->ForceAlphaUsage(1);
    // Slot numbers start at 0, so 1 is the last valid slot of the two.
    EXPECT_NE(t->SetCurrentSlot(1), 0);
    EXPECT_EQ(t->IsTransparent(), 1);
    EXPECT_EQ(t->GetTransparentColor(), 0xFF00FF00ul);
    EXPECT_EQ(t->IsAlphaForced(), 1);
    EXPECT_EQ(t->GetCurrentSlot(), 1);
    EXPECT_EQ(t->IsTargetOfRenderContext(), nullptr);

    EXPECT_NE(t->SetPixel(1, 1, 0xFF123456ul, 1), 0);
    // The last argument is the slot, so this pixel belongs to slot 1. The mask drops the top byte,
    // leaving the colour alone to be compared.
    EXPECT_EQ(t->GetPixel(1, 1, 1) & 0xFFFFFFu, 0x123456u);
    QzDestroyObject(t);
}

TEST_F(Texture, DesiredVideoFormatIsOnlyTheOneAskedFor) {
    QzTexture* t = MakeTexture("t", 1);
    ASSERT_NE(t, nullptr);
    WyImageDesc format{};
    // The width is set to 99 beforehand to show that a call answering 0 still clears the
    // description, so a caller does not go on with old values.
    format.Width = 99;
    EXPECT_EQ(t->GetDesiredVideoFormat(&format), 0);
    EXPECT_EQ(format.Width, 0);
    EXPECT_EQ(format.BitsPerPixel, 0);
    EXPECT_EQ(t->GetDesiredVideoFormat(nullptr), 0);
    EXPECT_EQ(t->ChangeVideoFormat(nullptr), 0);

    WyImageDesc wanted{};
    wanted.BitsPerPixel = 16;
    // The masks describe 16 bits split into 5 red, 6 green and 5 blue.
    wanted.RedMask = 0xF800;
    wanted.GreenMask = 0x07E0;
    wanted.BlueMask = 0x001F;
    EXPECT_NE(t->ChangeVideoFormat(&wanted), 0);
    WyImageDesc got{};
    EXPECT_EQ(t->GetDesiredVideoFormat(&got), 1);
    // The whole description is compared, so fields left at zero in the request must also come back
    // as zero.
    EXPECT_EQ(std::memcmp(&got, &wanted, sizeof got), 0);
    // Only a file carries the desired format: a state chunk holds the alpha word alone.
    QzStateChunk* state = t->SaveState(0);
    ASSERT_NE(state, nullptr);
    state->StartRead();
    // Four bytes is a single 32-bit word, so a format stored in the same section would make it
    // larger.
    EXPECT_EQ(state->SeekIdentifierAndReturnSize(QZ_TEXTURE_CHUNK_ALPHA), 4);
    DeleteQzStateChunk(state);
    QzDestroyObject(t);
}

TEST_F(Texture, ReleaseAllSlotsEmptiesTheTexture) {
    QzTexture* t = MakeTexture("t", 3);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetSlotCount(), 3);
    EXPECT_EQ(t->ReleaseAllSlots(), 1);
    EXPECT_EQ(t->GetSlotCount(), 0);
    // Releasing an already empty texture also answers 1, so callers need not check the slot count
    // first.
    EXPECT_EQ(t->ReleaseAllSlots(), 1);
    // Its chunk, with no slot in either section, reads back whole.
    t->SetTransparentColor(0x00123456ul);
    t->SetTransparent(1);
    QzStateChunk* chunk = t->SaveState(0);
    ASSERT_NE(chunk, nullptr);
    // The reader starts with two slots, so a chunk without slots is read over a texture that
    // already holds some. The colour and the flag must still come through.
    QzTexture* back = MakeTexture("back", 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ReadState(chunk), QZ_OK);
    EXPECT_EQ(back->GetTransparentColor(), 0x00123456ul);
    EXPECT_EQ(back->IsTransparent(), 1);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(t);
}

TEST_F(Texture, MovieTextureSavesOnlyItsMovieNameAndKeepsItsSlots) {
    QzTexture* t = MakeTexture("t", 2);
    ASSERT_NE(t, nullptr);
    // No such file exists, yet the texture keeps the full name it was given. The chunk later holds
    // only "clip.avi", without the folders.
    t->LoadMovie(const_cast<char*>("/no/such/folder/clip.avi"), 0, 0, 16);
    ASSERT_NE(t->GetAviFileName(), nullptr);
    EXPECT_STREQ(t->GetAviFileName(), "/no/such/folder/clip.avi");
    EXPECT_EQ(t->ReleaseAllSlots(), 1);

    QzStateChunk* chunk = t->SaveState(0);
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    // The movie section takes the place of both pixels and slot file names, while transparency,
    // current slot and alpha are still written.
    struct Section {
        std::uint32_t id;
        bool present;
    } sections[] = {{QZ_TEXTURE_CHUNK_MOVIE, true},       {QZ_TEXTURE_CHUNK_PIXELS, false},
                    {QZ_TEXTURE_CHUNK_FILENAMES, false},  {QZ_TEXTURE_CHUNK_TRANSPARENCY, true},
                    {QZ_TEXTURE_CHUNK_CURRENTSLOT, true}, {QZ_TEXTURE_CHUNK_ALPHA, true}};
    for (const Section& s : sections) EXPECT_EQ(chunk->SeekIdentifier(s.id) != 0, s.present) << std::hex << s.id;
    // The loop's last seek left the chunk at another section, so the movie section must be sought
    // again before its string is read.
    ASSERT_NE(chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_MOVIE), 0);
    char* name = nullptr;
    chunk->ReadString(&name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "clip.avi");
    // ReadString hands over an array that the caller owns and must free with delete[].
    delete[] name;
    DeleteQzStateChunk(chunk);
    QzDestroyObject(t);
}

TEST_F(Texture, PixelsTravelInTheChunkUnlessNamesOnlyAreAskedFor) {
    zelktest::TempDir dir;
    QzTexture* t = MakeTexture("t", 1);
    ASSERT_NE(t, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, 0xFF000000ul | static_cast<unsigned long>(x * 40 + y * 100), 0);
    std::string file = (dir.Path() / "pic.bmp").string();
    ASSERT_NE(t->SaveImage(const_cast<char*>(file.c_str()), 0), 0);
    t->SetSlotFileName(0, const_cast<char*>(file.c_str()));
    // The chunk keeps only "pic.bmp", so a reader without pixels can find the image only if its
    // folder is among the search paths.
    QzAddImageSearchPath(dir.Path().string().c_str());

    struct Case {
        std::uint32_t mode;
        bool pixels;
    } cases[] = {{0, true}, {0x2, false}};
    for (const Case& c : cases) {
        QzSetFileWriteMode(c.mode);
        QzStateChunk* chunk = t->SaveState(0);
        ASSERT_NE(chunk, nullptr);
        chunk->StartRead();
        EXPECT_EQ(chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_PIXELS) != 0, c.pixels) << c.mode;
        ASSERT_NE(chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_FILENAMES), 0);
        // The section starts with the number of names, one here, and the strings follow it.
        EXPECT_EQ(chunk->ReadInt(), 1);
        char* name = nullptr;
        chunk->ReadString(&name);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "pic.bmp") << "saved without its folder";
        delete[] name;

        // Either way the reader ends with the same pixels: from the chunk,
        // or from the file found through the image search paths.
        QzTexture* back = CreateQzTexture(const_cast<char*>("back"));
        ASSERT_EQ(back->ReadState(chunk), QZ_OK);
        EXPECT_EQ(back->GetSlotCount(), 1) << c.mode;
        EXPECT_EQ(back->GetWidth(), 4) << c.mode;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(back->GetPixel(x, y, 0) & 0xFFFFFFu, static_cast<unsigned long>(x * 40 + y * 100))
                    << c.mode << " " << x << "," << y;
        ASSERT_NE(back->GetSlotFileName(0), nullptr);
        QzDestroyObject(back);
        DeleteQzStateChunk(chunk);
    }
    // The path points into this test's temporary folder and the list is global, so it is removed
    // before other tests search it.
    QzRemoveImageSearchPath(dir.Path().string().c_str());
    QzDestroyObject(t);

    // Names only are asked for, but slot 0 has no name to load from: the pixels are kept.
    QzTexture* unnamed = MakeTexture("unnamed", 1);
    ASSERT_NE(unnamed, nullptr);
    QzSetFileWriteMode(0x2);
    QzStateChunk* chunk = unnamed->SaveState(0);
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    EXPECT_NE(chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_PIXELS), 0);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(unnamed);
}

// Pixels go through the DCT coder or raw: a mode asking for another coder
// stores them raw rather than without their colours.
TEST_F(Texture, PixelsGoRawUnlessTheModeAsksForTheDctCoder) {
    QzTexture* t = MakeTexture("t", 0);
    ASSERT_NE(t, nullptr);
    t->Create(8, 8, 32, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) t->SetPixel(x, y, 0xFF000000ul | static_cast<unsigned long>(x * 30 + y * 7), 0);
    struct Case {
        int asked, stored;
    } cases[] = {{0, 0}, {2, 0}, {4, 0}, {0x12, 0}, {0x14, 0}, {1, 1}, {0x11, 1}};
    for (const Case& c : cases) {
        QzSetImageCompressionMode(c.asked);
        QzStateChunk* chunk = t->SaveState(0);
        ASSERT_NE(chunk, nullptr);
        chunk->StartRead();
        ASSERT_NE(chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_PIXELS), 0);
        EXPECT_EQ(chunk->ReadInt(), 1);
        // After the slot count, seven words are skipped to reach the one that tells how the pixels
        // were stored. A change in the section's layout means changing this number.
        for (int i = 0; i < 7; ++i) chunk->ReadDword();
        EXPECT_EQ(chunk->ReadInt(), c.stored) << c.asked;
        QzTexture* back = CreateQzTexture(const_cast<char*>("back"));
        ASSERT_EQ(back->ReadState(chunk), QZ_OK);
        // Exact colours are expected only for raw pixels, because DCT coding is lossy.
        if (c.stored == 0) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(back->GetPixel(x, y, 0) & 0xFFFFFFu, static_cast<unsigned long>(x * 30 + y * 7))
                        << c.asked << " " << x << "," << y;
        }
        QzDestroyObject(back);
        DeleteQzStateChunk(chunk);
    }
    QzSetImageCompressionMode(0);
    QzDestroyObject(t);
}

TEST_F(Texture, MissingImageKeepsTheRequestedName) {
    QzTexture* t = CreateQzTexture(const_cast<char*>("t"));
    ASSERT_NE(t, nullptr);
    // The slot count is set first so that slot 0 exists to hold the name. Loading fails with 0,
    // but the name stays exactly as asked for, folder included.
    t->SetSlotCount(1);
    EXPECT_EQ(t->LoadImageA(const_cast<char*>("nowhere/missing.bmp"), 0), 0);
    ASSERT_NE(t->GetSlotFileName(0), nullptr);
    EXPECT_STREQ(t->GetSlotFileName(0), "nowhere/missing.bmp");
    QzDestroyObject(t);
}

TEST_F(Texture, ABareImageNameIsLoadedFromTheImageFolders) {
    zelktest::TempDir dir;
    QzTexture* source = MakeTexture("source", 1);
    ASSERT_NE(source, nullptr);
    // One recognisable pixel is enough to tell that the right file was loaded, and BMP keeps it
    // without loss.
    source->SetPixel(1, 1, 0xFF30A050ul, 0);
    const std::string file = (dir.Path() / "found.bmp").string();
    ASSERT_NE(source->SaveImage(const_cast<char*>(file.c_str()), 0), 0);
    QzAddImageSearchPath(dir.Path().string().c_str());

    QzTexture* t = CreateQzTexture(const_cast<char*>("t"));
    ASSERT_NE(t, nullptr);
    t->SetSlotCount(1);
    EXPECT_NE(t->LoadImageA(const_cast<char*>("found.bmp"), 0), 0);
    EXPECT_EQ(t->GetPixel(1, 1, 0) & 0xFFFFFFul, 0x30A050ul);
    // The slot names the file that was found, not the bare name asked for.
    ASSERT_NE(t->GetSlotFileName(0), nullptr);
    // Comparing as paths instead of text means a doubled separator would not count as a
    // difference.
    EXPECT_EQ(std::filesystem::path(t->GetSlotFileName(0)), std::filesystem::path(file));
    QzRemoveImageSearchPath(dir.Path().string().c_str());
    QzDestroyObject(t);
    QzDestroyObject(source);
}

TEST_F(Texture, StatePropertiesRoundTripAndChunkWithoutFormatKeepsNoDesiredFormat) {
    QzTexture* t = MakeTexture("t", 2);
    ASSERT_NE(t, nullptr);
    t->SetTransparent(1);
    t->SetTransparentColor(0x00ABCDEFul);
    t->ForceAlphaUsage(1);
    // Slot 1 makes sense for the reader only if both slots come back, so the slot count is checked
    // along with it.
    t->SetCurrentSlot(1);
    QzStateChunk* chunk = t->SaveState(0);
    ASSERT_NE(chunk, nullptr);
    QzTexture* back = CreateQzTexture(const_cast<char*>("back"));
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    EXPECT_EQ(back->IsTransparent(), 1);
    EXPECT_EQ(back->GetTransparentColor(), 0x00ABCDEFul);
    EXPECT_EQ(back->IsAlphaForced(), 1);
    EXPECT_EQ(back->GetCurrentSlot(), 1);
    EXPECT_EQ(back->GetSlotCount(), 2);
    WyImageDesc format{};
    EXPECT_EQ(back->GetDesiredVideoFormat(&format), 0);
    EXPECT_EQ(back->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(t);
}

// Each of three sections is tried with each of three bad counts. 0x7FFFFFFF is the largest signed
// 32-bit value, 0x80000000 turns negative when read as signed, and 3 looks plausible but exceeds
// the data that follows. The count has to be checked before the existing slots are touched, as the
// texture must still have its two afterwards.
TEST_F(Texture, DamagedSlotCountIsRefused) {
    QzTexture* t = MakeTexture("t", 2);
    ASSERT_NE(t, nullptr);
    const std::uint32_t sections[] = {QZ_TEXTURE_CHUNK_PIXELS, QZ_TEXTURE_CHUNK_OLDBITMAPS, QZ_TEXTURE_CHUNK_FILENAMES};
    const std::uint32_t counts[] = {0x7FFFFFFFu, 0x80000000u, 3u};
    for (std::uint32_t section : sections)
        for (std::uint32_t count : counts) {
            QzStateChunk* chunk = CreateQzStateChunk(QZCID_TEXTURE);
            ASSERT_NE(chunk, nullptr);
            chunk->StartWrite();
            chunk->WriteIdentifier(section);
            chunk->WriteDword(count);
            chunk->WriteDword(0);  // room for one slot only
            // The chunk is closed before it is handed to ReadState, which ends the writing begun
            // by StartWrite.
            chunk->CloseChunk();
            EXPECT_EQ(t->ReadState(chunk), QZERR_INVALIDPARAMETER) << std::hex << section << " " << count;
            EXPECT_EQ(t->GetSlotCount(), 2);
            DeleteQzStateChunk(chunk);
        }
    QzDestroyObject(t);
}

TEST_F(Texture, CopyCreatesItsTargetAndCallsTheCallbackOnce) {
    QzTexture* t = MakeTexture("t", 1);
    ASSERT_NE(t, nullptr);
    t->SetPixel(1, 1, 0xFF445566ul, 0);
    t->LoadMovie(nullptr, 0, 0, 16);  // no movie: nothing kept
    EXPECT_EQ(t->GetAviFileName(), nullptr);

    // The counter is static so that the lambda can use it without a capture. It is set to 0 by
    // hand because a static keeps its value if the test is run again in the same process.
    static int calls;
    calls = 0;
    // A null target tells Copy to create the new texture itself and store it through the address
    // in the context.
    QzObject* target = nullptr;
    QzCopyContext context;
    context.target = &target;
    context.callback = [](QzObject*, std::uint32_t*, std::uint32_t*, void* data) {
        ++calls;
        EXPECT_EQ(data, &calls);
    };
    context.userData = &calls;
    ASSERT_EQ(t->Copy(&context), QZ_OK);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(calls, 1);
    auto* copy = static_cast<QzTexture*>(target);
    EXPECT_NE(copy->GetWyTexture(), t->GetWyTexture());
    EXPECT_EQ(copy->GetPixel(1, 1, 0) & 0xFFFFFFu, 0x445566u);
    EXPECT_EQ(t->Copy(nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(copy);
    QzDestroyObject(t);
}

TEST_F(Texture, SlotBitmapMovesPixelsBetweenTextures) {
    QzTexture* t = MakeTexture("t", 1);
    QzTexture* other = MakeTexture("o", 1);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(other, nullptr);
    // Pixel (2, 1) is off centre in a 4 by 2 slot, so a flipped or mirrored bitmap would put the
    // colour elsewhere and fail the check.
    t->SetPixel(2, 1, 0xFF0A0B0Cul, 0);
    void* bitmap = t->GetSlotBitmap(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(other->SetSlotBitmap(bitmap, 0), 0);
    EXPECT_EQ(other->GetPixel(2, 1, 0) & 0xFFFFFFu, 0x0A0B0Cu);
    QzDestroyObject(other);
    QzDestroyObject(t);
}

TEST_F(Texture, OlderBitmapSectionFillsTheSlots) {
    QzTexture* t = MakeTexture("t", 1);
    ASSERT_NE(t, nullptr);
    t->SetPixel(3, 0, 0xFF102030ul, 0);
    auto bitmap = static_cast<HBITMAP>(t->GetSlotBitmap(0));
    ASSERT_NE(bitmap, nullptr);
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_TEXTURE);
    chunk->StartWrite();
    chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_OLDBITMAPS);
    // The older section holds a slot count and then one bitmap for each slot, here a single one.
    chunk->WriteDword(1);
    chunk->WriteBitmap(bitmap, "bmp");
    chunk->CloseChunk();
    // The bitmap can be deleted before the chunk is read, because WriteBitmap has already put its
    // data into the chunk. It belongs to the caller once GetSlotBitmap returns it.
    DeleteObject(bitmap);

    QzTexture* back = CreateQzTexture(const_cast<char*>("back"));
    ASSERT_EQ(back->ReadState(chunk), QZ_OK);
    EXPECT_EQ(back->GetSlotCount(), 1);
    EXPECT_EQ(back->GetWidth(), 4);
    EXPECT_EQ(back->GetPixel(3, 0, 0) & 0xFFFFFFu, 0x102030u);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(t);
}

TEST_F(Texture, CopiesGetTheirOwnRenderTextureAndTheMovieAndFormat) {
    QzTexture* t = MakeTexture("t", 1);
    ASSERT_NE(t, nullptr);
    t->SetPixel(0, 0, 0xFF0000FFul, 0);
    WyImageDesc wanted{};
    wanted.BitsPerPixel = 32;
    wanted.RedMask = 0xFF0000;
    t->ChangeVideoFormat(&wanted);

    QzObject* same = CreateQzTexture(const_cast<char*>("same"));
    // As with materials, the target must be the address of a null pointer; one that already holds
    // a texture is refused.
    EXPECT_EQ(t->CreateCopy(const_cast<char*>("c"), &same), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(t->CreateCopy(const_cast<char*>("c"), nullptr), QZERR_INVALIDPARAMETER);

    QzObject* copy = nullptr;
    ASSERT_EQ(t->CreateCopy(const_cast<char*>("c"), &copy), QZ_OK);
    auto* c = static_cast<QzTexture*>(copy);
    EXPECT_NE(c->GetWyTexture(), t->GetWyTexture());
    EXPECT_EQ(c->GetPixel(0, 0, 0) & 0xFFFFFFu, 0x0000FFu);
    WyImageDesc got{};
    EXPECT_EQ(c->GetDesiredVideoFormat(&got), 1);
    EXPECT_EQ(got.RedMask, 0xFF0000u);
    // Writing to the copy and then reading the source proves that the pixels are separate, which
    // the differing render texture pointers alone would not show.
    c->SetPixel(0, 0, 0xFFFFFFFFul, 0);
    EXPECT_EQ(t->GetPixel(0, 0, 0) & 0xFFFFFFu, 0x0000FFu);

    QzDestroyObject(copy);
    QzDestroyObject(same);
    QzDestroyObject(t);
}

TEST_F(Texture, MemorySizeCountsTheRenderTexture) {
    QzTexture* t = MakeTexture("t", 1);
    ASSERT_NE(t, nullptr);
    auto size = QzRenderFunctions().Wy3DGetObjectSize;
    ASSERT_NE(size, nullptr);
    // As for materials, the base class's share comes from a non-virtual call, and the texture adds
    // a fixed 12 plus the size of its render texture.
    EXPECT_EQ(t->Notify(QZNOTIFY_GETSIZE, 0, 0),
              t->QzBeObject::Notify(QZNOTIFY_GETSIZE, 0, 0) + 12 + size(t->GetWyTexture()));
    QzDestroyObject(t);
}

}  // namespace
