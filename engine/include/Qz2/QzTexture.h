// The texture: one or more images of one size (slots), one of them drawn.
// Slots, pixels and properties live in the render engine's texture; the
// texture keeps the name of the movie it shows and the video format asked
// for, and saves its slots either as packed pixels or as file names.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"

struct WyObject;
struct WyImageDesc;

// Chunk sections of the texture, in the order written.
enum : std::uint32_t {
    QZ_TEXTURE_CHUNK_MOVIE = 0x1000,
    QZ_TEXTURE_CHUNK_CURRENTSLOT = 0x2000,
    QZ_TEXTURE_CHUNK_OLDBITMAPS = 0x4000,
    QZ_TEXTURE_CHUNK_TRANSPARENCY = 0x8000,
    QZ_TEXTURE_CHUNK_FILENAMES = 0x10000,
    QZ_TEXTURE_CHUNK_PIXELS = 0x20000,
    QZ_TEXTURE_CHUNK_ALPHA = 0x40000,
};

class QzTexture : public QzBeObject {
public:
    explicit QzTexture(const char* name);
    ~QzTexture() override;

    QZ_CLASSID GetClassID() override { return QZCID_TEXTURE; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    WyObject* GetWyTexture() const { return texture_; }

    int GetWidth();
    int GetHeight();
    int GetBytesPerLine();
    int GetBitsPerPixel();
    std::uint32_t GetRedMask();
    std::uint32_t GetGreenMask();
    std::uint32_t GetBlueMask();
    std::uint32_t GetAlphaMask();
    void SetTransparent(int transparent);
    int IsTransparent();
    void SetTransparentColor(unsigned long argb);
    unsigned long GetTransparentColor();
    void ForceAlphaUsage(int forced);
    int IsAlphaForced();
    int SetCurrentSlot(int slot);
    int GetCurrentSlot();
    int SetSlotCount(int count);
    int GetSlotCount();
    QzRenderContext* IsTargetOfRenderContext();
    int GetSystemTextureDesc(WyImageDesc* desc);
    int GetVideoTextureDesc(WyImageDesc* desc);
    int IsInVideoMemory();

    int LoadImageA(char* path, int slot);
    int SaveImage(char* path, int slot);
    int Create(int width, int height, int bitsPerPixel, int slot);
    char* GetSlotFileName(int slot);
    int SetSlotFileName(int slot, char* name);
    void* GetSlotBitmap(int slot);
    int SetSlotBitmap(void* bitmap, int slot);
    void* LockSurfacePtr(int slot);
    int ReleaseSurfacePtr(int slot);
    void* LockSurfaceDC(int slot);
    int ReleaseSurfaceDC(void* dc, int slot);
    int SetPixel(int x, int y, unsigned long argb, int slot);
    unsigned long GetPixel(int x, int y, int slot);
    int ReleaseSlot(int slot);
    int ReleaseAllSlots();
    int Restore();
    int SystemToVideoMemory(QzRenderContext* context);
    int FreeVideoMemory();
    int ChangeVideoFormat(WyImageDesc* format);
    int GetDesiredVideoFormat(WyImageDesc* format);
    int SetAsCurrent(QzRenderContext* context);
    int LoadMovie(char* path, int a, int b, int c);
    char* GetAviFileName() const { return movie_; }

private:
    QzStateChunk* WriteChunk(QzStateChunk* base, bool file);
    QZERROR ReadChunk(QzStateChunk* chunk, bool file);
    void TakeExtrasFrom(const QzTexture* source);

    WyObject* texture_ = nullptr;
    char* movie_ = nullptr;
    WyImageDesc* desiredFormat_ = nullptr;
};

QzTexture* CreateQzTexture(char* name);
