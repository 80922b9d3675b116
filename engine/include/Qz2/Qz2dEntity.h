// The 2D entity: a rectangle in screen space with a position, a size, display
// flags, a source rectangle into a bitmap, a Z order and the screen rectangle
// its last draw covered. Positions and sizes are either integer pixels or,
// in homogeneous mode, floats giving fractions of the render device's width
// and height; the same words hold either meaning.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"
#include "Wy3D/Wy3DRect.h"

struct POINT;
struct RECT;
struct WyDeviceDesc;
class QzRenderContext;

// Display flags of a 2D entity (GetFlags).
enum : std::uint32_t {
    QZ2D_VISIBLE = 0x1,
    QZ2D_SOURCERECT = 0x20,
    QZ2D_BACKGROUND = 0x40,
    QZ2D_NOTPICKABLE = 0x80,
    QZ2D_RATIOOFFSET = 0x100,
    QZ2D_HOMOGENEOUS = 0x200,
    QZ2D_CLIPTOCAMERA = 0x400,
};

// Identifiers of the 2D entity's chunk; SaveState writes those whose bit is
// set in its flags.
enum : std::uint32_t {
    QZ2D_CHUNK_SOURCERECT = 0x1000,
    QZ2D_CHUNK_SIZE = 0x2000,
    QZ2D_CHUNK_FLAGS = 0x4000,
    QZ2D_CHUNK_POSITION = 0x8000,
    QZ2D_CHUNK_ZORDER = 0x100000,
};

class Qz2dEntity : public QzBeObject {
public:
    explicit Qz2dEntity(const char* name = nullptr);
    ~Qz2dEntity() override;

    QZ_CLASSID GetClassID() override { return QZCID_2DENTITY; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    // Coordinates. The integer and POINT/RECT forms work in pixel mode, the
    // float forms in homogeneous mode; in the other mode setters change
    // nothing and getters write zeros, both answering QZERR_INVALIDPARAMETER.
    QZERROR SetPosition(POINT* position);
    QZERROR SetPosition(int x, int y);
    QZERROR SetPosition(float x, float y);
    QZERROR GetPosition(POINT* position);
    QZERROR GetPosition(int* x, int* y);
    QZERROR GetPosition(float* x, float* y);
    QZERROR SetSize(POINT* size);
    QZERROR SetSize(int width, int height);
    QZERROR SetSize(float width, float height);
    QZERROR GetSize(POINT* size);
    QZERROR GetSize(int* width, int* height);
    QZERROR GetSize(float* width, float* height);
    // A null rectangle puts the entity at (0, 0) and gives a sprite its
    // bitmap's size.
    QZERROR SetRect(RECT* rect);
    QZERROR SetRect(int left, int top, int right, int bottom);
    QZERROR SetRect(float left, float top, float right, float bottom);
    QZERROR GetRect(RECT* rect);
    QZERROR GetRect(int* left, int* top, int* right, int* bottom);
    QZERROR GetRect(float* left, float* top, float* right, float* bottom);

    // The source rectangle works in both modes; null pointers are ignored.
    void SetSourceRect(RECT* rect);
    void GetSourceRect(RECT* rect);

    // Drawing and picking order, lower first. The render context sorts its
    // list every frame.
    void SetZOrder(int z) { zOrder_ = z; }
    int GetZOrder() const { return zOrder_; }
    // The screen rectangle of the last draw; all zero when nothing showed.
    void GetExtents(QZRECT* extents);

    // Sprites draw their bitmap; a plain 2D entity answers
    // QZERR_NOTIMPLEMENTED.
    QZERROR Draw(QzRenderContext* context);

    // Display flags.
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    std::uint32_t GetFlags() const { return flags_; }
    void Show(int show = 1) { SetBit(QZ2D_VISIBLE, show); }
    int IsVisible() const { return (flags_ & QZ2D_VISIBLE) ? 1 : 0; }
    void UseSourceRect(int use = 1) { SetBit(QZ2D_SOURCERECT, use); }
    int IsUsingSourceRect() const { return (flags_ & QZ2D_SOURCERECT) ? 1 : 0; }
    void SetBackground(int background = 1) { SetBit(QZ2D_BACKGROUND, background); }
    int IsBackground() const { return (flags_ & QZ2D_BACKGROUND) ? 1 : 0; }
    void SetPickable(int pickable = 1) { SetBit(QZ2D_NOTPICKABLE, !pickable); }
    int IsPickable() const { return (flags_ & QZ2D_NOTPICKABLE) ? 0 : 1; }
    void EnableRatioOffset(int enable = 1) { SetBit(QZ2D_RATIOOFFSET, enable); }
    int IsRatioOffset() const { return (flags_ & QZ2D_RATIOOFFSET) ? 1 : 0; }
    void SetHomogenousCoordinates(int homogeneous = 1) { SetBit(QZ2D_HOMOGENEOUS, homogeneous); }
    int IsHomogenousCoordinates() const { return (flags_ & QZ2D_HOMOGENEOUS) ? 1 : 0; }
    void EnableClipToCamera(int enable = 1) { SetBit(QZ2D_CLIPTOCAMERA, enable); }
    int IsClippedToCamera() const { return (flags_ & QZ2D_CLIPTOCAMERA) ? 1 : 0; }

    // Screen mapping of a bitmap of the given size on a device: clears the
    // extents, then computes the source part and the destination rectangle
    // (clipped, the source scaled along) and makes the destination the new
    // extents. Answers 0 when the entity lies outside the clip rectangle
    // (nothing to draw), 1 otherwise.
    int MapToScreen(const WyDeviceDesc& device, int bitmapWidth, int bitmapHeight, QZRECT* source, QZRECT* destination);

protected:
    void SetBit(std::uint32_t bit, int on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
    void ClearExtents() { extents_ = QZRECT{0, 0, 0, 0}; }

private:
    QzStateChunk* WriteChunk(QzStateChunk* base, std::uint32_t flags);
    QZERROR ReadChunk(QzStateChunk* chunk, bool file);

    // Raw words: signed pixels, or floats in homogeneous mode.
    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t flags_ = QZ2D_VISIBLE;
    QZRECT source_{0, 0, 0, 0};
    std::int32_t zOrder_ = 0;
    QZRECT extents_{0, 0, 0, 0};
};

Qz2dEntity* CreateQz2dEntity(const char* name);
