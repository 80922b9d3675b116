// The sprite: a 2D entity showing a bitmap. The image slots, the current
// slot, the transparent colour, a movie and the video-memory copy live in a
// render-engine sprite the sprite owns, or shares with another sprite. The
// sprite keeps its size and source rectangle in step with the image, maps
// itself onto the screen when drawn, and saves its images either embedded
// or as the names of their files.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/Qz2dEntity.h"

struct WyObject;
struct WyImageDesc;

// Identifiers of the sprite's chunk.
enum : std::uint32_t {
    QZSPRITE_CHUNK_CURRENTSLOT = 0x10000,
    QZSPRITE_CHUNK_TRANSPARENCY = 0x20000,
    QZSPRITE_CHUNK_BITMAPS = 0x40000,
    QZSPRITE_CHUNK_SHARED = 0x80000,
    QZSPRITE_CHUNK_MOVIE = 0x200000,
    QZSPRITE_CHUNK_FILENAMES = 0x400000,
    QZSPRITE_CHUNK_COMPRESSEDBITMAPS = 0x800000,
};

class QzSprite : public Qz2dEntity {
public:
    explicit QzSprite(const char* name = nullptr);
    ~QzSprite() override;

    QZ_CLASSID GetClassID() override { return QZCID_SPRITE; }
    // What Notify acts on: a behavioral object's deletions and that of the
    // sprite whose image it shows, a sprite of either built-in class, which
    // it notes as held whenever it takes one.
    static constexpr QzClassSet kImageOwners{QZCID_SPRITE, QZCID_SPRITETEXT};
    static constexpr QzClassSet kSpriteDeletions = kDeleteReactions | kImageOwners;
    static constexpr QzClassSet kSpriteHeldDeletions = kHeldDeletions | kImageOwners;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    // Images. Loading or creating answers 1 or 0; in pixel mode the size
    // follows the image, and for slot 0 the source rectangle too.
    int LoadImageA(char* name, int slot);
    int LoadImage(char* name, int slot) { return LoadImageA(name, slot); }
    int SaveImage(char* name, int slot);
    int Create(int width, int height, int bitsPerPixel, int slot);
    int LoadMovie(char* name, int a, int b, int c);
    char* GetAviFileName() const { return movie_; }
    // A new bitmap handle (HBITMAP) that the caller deletes.
    void* GetSlotBitmap(int slot);
    // Hands the bitmap (HBITMAP) over to the render engine.
    int SetSlotBitmap(void* bitmap, int slot);
    char* GetSlotFileName(int slot);
    int SetSlotFileName(int slot, char* name);
    void* LockSurfacePtr(int slot);
    int ReleaseSurfacePtr(int slot);
    // A device context (HDC) on the slot's pixels.
    void* LockSurfaceDC(int slot);
    int ReleaseSurfaceDC(void* dc, int slot);
    int Restore();
    int SystemToVideoMemory(QzRenderContext* context);
    int FreeVideoMemory();
    int IsInVideoMemory();
    int GetVideoTextureDesc(WyImageDesc* desc);
    int GetSystemTextureDesc(WyImageDesc* desc);
    int ReleaseSlot(int slot);
    int ReleaseAllSlots();
    int SetPixel(int x, int y, unsigned long argb, int slot);
    unsigned long GetPixel(int x, int y, int slot);

    // Words of the render sprite's description; 0 when it cannot be read.
    int GetWidth();
    int GetHeight();
    int GetBytesPerLine();
    int GetBitsPerPixel();
    std::uint32_t GetRedMask();
    std::uint32_t GetGreenMask();
    std::uint32_t GetBlueMask();
    std::uint32_t GetAlphaMask();
    int GetSlotCount();
    int GetCurrentSlot();
    int IsTransparent();
    unsigned long GetTransparentColor();
    int SetSlotCount(int count);
    int SetCurrentSlot(int slot);
    void SetTransparent(int transparent);
    void SetTransparentColor(unsigned long color);

    // Shows `other`'s image instead of an own one; null returns to an own,
    // empty image. A sharing sprite never deletes the shared image.
    void ShareSpriteImage(QzSprite* other);
    QzSprite* GetSharedSprite();

    WyObject* GetWySprite() const { return sprite_; }

    // Maps the sprite onto the context's device and draws its bitmap there.
    QZERROR Draw(QzRenderContext* context);

private:
    QzStateChunk* WriteStateChunk(QzStateChunk* base, std::uint32_t flags);
    void TakeImageSize(int slot);

    WyObject* sprite_ = nullptr;
    QZ_ID shared_ = 0;
    char* movie_ = nullptr;
};

QzSprite* CreateQzSprite(const char* name);
