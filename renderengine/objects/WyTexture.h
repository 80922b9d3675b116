// Textures and 2D sprite images of the render engine: slots of 32-bit ARGB
// images (or the frames of a movie), a colour key, and a copy in video
// memory made on first use (an OpenGL texture, or for a sprite image a
// texture handle of the driver).
#pragma once

#include <vector>

#include "objects/WyObject.h"

namespace zvideo {
struct Movie;
}

struct WyTexture : WyObject {
    struct Slot {
        int32_t borderDone = 0;
        uint32_t appliedKey = 0xFF000000u;  // 0xFF000000: none applied
        std::vector<uint32_t> pixels;       // top row first, empty when none
        char* fileName = nullptr;
    };

    explicit WyTexture(const char* name);
    ~WyTexture() override;
    int GetMemorySize() override;
    int Copy(WyObject** destination, const char* name, int flags) override;

    // Slots 5 to 9.
    virtual int Restore(int clamp);
    virtual int SystemToVideoMemory(WyDevice* device, int clamp, int force);
    virtual int FreeVideoMemory();
    virtual void LoadMovieFrame(int frame, int clamp);
    virtual int SetAsCurrent(WyDevice* device, void* reserved, int clamp, WyMaterial* material);

    int SetSlotCount(int count);
    int SetCurrentSlot(int slot);
    int ReleaseSlot(int slot);
    int ReleaseAllSlots();
    bool IsMovie() const { return movie != nullptr || movieName != nullptr; }
    bool HasImage() const { return format.Width != -1; }
    bool SlotInRange(int slot) const { return slot >= 0 && slot < slotCount; }
    // Takes a bitmap of any depth into the slot (the bitmap is deleted); false
    // on a format mismatch.
    bool TakeBitmap(void* bitmap, int slot);
    void ApplyColorKey(uint32_t* pixels, size_t count) const;
    void ApplyBorder(uint32_t* pixels) const;
    int LoadMovie(const char* fileName);
    void CloseMovie();

    WyImageDesc format{-1, -1, -1, -1, 0, 0, 0, 0};
    WyImageDesc videoFormat{};
    uint32_t reserved = 3;
    int32_t slotCount = 0;
    int32_t currentSlot = 0;
    int32_t transparent = 0;
    int32_t alphaForced = 0;
    uint32_t transparentColor = 0xFF000000u;
    std::vector<Slot> slots;
    char* movieName = nullptr;
    WyImageDesc* desiredFormat = nullptr;
    WyDevice* videoDevice = nullptr;
    uint32_t handle = 0;  // OpenGL texture name or driver handle; 0 when none
    uint32_t internalFormat = 0x8057;
    int32_t needsUpload = 0;
    int32_t cachedMin = -1, cachedMag = -1, cachedWrap = -1, cachedBorder = -1;
    void* lockedPrevious = nullptr;
    void* lockedDib = nullptr;
    zvideo::Movie* movie = nullptr;
    int32_t movieDecoder = 0;

protected:
    void ForgetParameters() { cachedMin = cachedMag = cachedWrap = cachedBorder = -1; }
    void SetParameters(int clamp);
    void UploadPixels(const uint32_t* pixels, int rowLength);
    // A movie frame converted to 32-bit ARGB, keyed (and bordered when asked).
    bool ConvertedFrame(int frame, bool border, std::vector<uint32_t>& out);
};

struct WySprite : WyTexture {
    explicit WySprite(const char* name);
    int Copy(WyObject** destination, const char* name, int flags) override;
    int Restore(int clamp) override;
    int SystemToVideoMemory(WyDevice* device, int clamp, int force) override;
    int FreeVideoMemory() override;
    void LoadMovieFrame(int frame, int clamp) override;
    int SetAsCurrent(WyDevice* device, void* reserved, int clamp, WyMaterial* material) override;
    // Draws the current image into the device (rectangles may be null).
    int Draw(WyDevice* device, const int32_t* source, const int32_t* destination);
};

namespace wy3d {
// Makes the texture current on the device for a material (filters, address
// mode, border colour, texture blend). 0 when it has no image.
int SetTextureCurrent(WyDevice* device, WyTexture* texture, int clamp, WyMaterial* material);
// A new 32-bit DIB section (an HBITMAP) of a slot's image; null without one.
void* SlotBitmap(WyTexture* t, int slot);
// A new 32-bit DIB section (an HBITMAP) of top-down pixels.
void* MakeDib32(const uint32_t* pixels, int w, int h);
// The pixels of a bitmap (an HBITMAP) of any depth as 32-bit words, top row first.
bool ReadBitmapPixels(void* b, int& w, int& h, std::vector<uint32_t>& out);
}  // namespace wy3d
