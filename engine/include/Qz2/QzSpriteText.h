// The sprite text: a sprite whose current image slot shows a text drawn with
// the window system's fonts, in a text colour over a background colour. Any
// change draws the text again; the render context redraws one whose bitmap
// is not up to date before drawing it.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzSprite.h"

// Alignment of the text; values may be combined.
enum QZSPRITETEXT_ALIGNMENT : int {
    QZSPRITETEXT_CENTER = 1,
    QZSPRITETEXT_LEFT = 2,
    QZSPRITETEXT_RIGHT = 4,
    QZSPRITETEXT_TOP = 8,
    QZSPRITETEXT_BOTTOM = 16,
    QZSPRITETEXT_VCENTER = 32,
    QZSPRITETEXT_HCENTER = 64,
};

// Text flags above the alignment's 16 bits.
enum : std::uint32_t {
    QZSPRITETEXT_UPTODATE = 0x10000,
    QZSPRITETEXT_TRANSPARENT = 0x20000,
};

// Identifiers of the sprite text's chunk.
enum : std::uint32_t {
    QZSPRITETEXT_CHUNK_TEXT = 0x1000000,
    QZSPRITETEXT_CHUNK_FONT = 0x2000000,
    QZSPRITETEXT_CHUNK_COLORS = 0x4000000,
};

class QzSpriteText : public QzSprite {
public:
    explicit QzSpriteText(const char* name = nullptr);
    ~QzSpriteText() override;

    QZ_CLASSID GetClassID() override { return QZCID_SPRITETEXT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    void SetText(char* text);
    char* GetText() const { return text_; }
    // Takes 0xAARRGGBB and keeps the window system's 0x00BBGGRR.
    void SetTextColor(unsigned long argb);
    unsigned long GetTextColor() const { return textColor_; }
    void SetBackgroundColor(unsigned long color);
    unsigned long GetBackgroundTextColor() const { return background_; }
    // Size in points; the font's height follows the screen's resolution.
    void SetFont(char* face, int size, int weight, int italic, int underline);
    // Font handle (HFONT), null while the device context's own font is used.
    void* GetFont() const { return font_; }
    // Takes effect at the next drawing.
    void SetTransparent(int transparent);
    int IsTransparent() const { return (textFlags_ & QZSPRITETEXT_TRANSPARENT) ? 1 : 0; }
    void SetAlign(int alignment);
    int GetAlign() const { return static_cast<int>(textFlags_ & 0xFFFF); }
    // Draws the text into the current image slot.
    void Redraw();
    int IsUpToDate() const { return (textFlags_ & QZSPRITETEXT_UPTODATE) ? 1 : 0; }

private:
    QzStateChunk* WriteBlocks(QzStateChunk* chunk, std::uint32_t flags);
    QZERROR ReadBlocks(QzStateChunk* chunk);
    void MakeFont(const char* face, int height, int weight, int italic, int underline);

    char* text_ = nullptr;
    std::uint32_t textColor_ = 0xFFFFFFFFu;
    std::uint32_t background_ = 0;
    void* font_ = nullptr;
    std::uint32_t textFlags_ = QZSPRITETEXT_TRANSPARENT | 1u;  // transparent, centred
};

QzSpriteText* CreateQzSpriteText(const char* name);
