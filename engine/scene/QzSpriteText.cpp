// The sprite text draws its text with the window system's fonts into the
// current image slot of its sprite, through the slot's device context.
#include "Qz2/QzSpriteText.h"

#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "sys/memory.h"
#include "win/wingdi.h"

namespace {

// Keeps a caption, a font, two colours and an alignment, and paints them into the sprite's current
// slot. Most setters store their value and then call Redraw, which repaints the whole slot and
// records in textFlags_ whether it reached the surface. The low 16 bits of textFlags_ hold the
// alignment, so code that changes it must leave the upper half alone. Saving appends up to three
// sections to the sprite's own chunk, and loading fills the fields from them before drawing once.
QzObject* NewSpriteText() { return CreateQzSpriteText(nullptr); }
struct SpriteTextFactory {
    // The constructor of the static object registers the class during static initialisation, so no
    // explicit set-up call is needed.
    SpriteTextFactory() { QzRegisterObjectFactory(QZCID_SPRITETEXT, &NewSpriteText); }
} gSpriteTextFactory;

// The caller owns the copy and frees it with delete[]. Null comes back for null text and also when
// memory runs out.
char* CopyCaption(const char* text) {
    if (!text) return nullptr;
    char* copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (copy) std::strcpy(copy, text);
    return copy;
}

// Text-drawing format of an alignment. Vertical placement needs a single
// line; words are never broken.
UINT FormatOf(std::uint32_t alignment) {
    // With no alignment bits the format stays zero, which draws from the top left and still
    // honours line breaks in the text.
    UINT format = 0;
    if (alignment & QZSPRITETEXT_CENTER) format |= DT_CENTER;
    if (alignment & QZSPRITETEXT_RIGHT) format |= DT_RIGHT;
    // DT_TOP is zero, so top alignment shows up only as the single-line flag.
    if (alignment & QZSPRITETEXT_TOP) format |= DT_SINGLELINE;
    if (alignment & QZSPRITETEXT_BOTTOM) format |= DT_BOTTOM | DT_SINGLELINE;
    if (alignment & QZSPRITETEXT_VCENTER) format |= DT_VCENTER | DT_SINGLELINE;
    if (alignment & QZSPRITETEXT_HCENTER) format |= DT_CENTER;
    return format;
}

// Alpha and green stay in place while the outer colour bytes trade places: 0x00112233 becomes
// 0x00332211. Applying it twice gives the first value back.
std::uint32_t SwapRedBlue(std::uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

HFONT AsFont(void* font) { return static_cast<HFONT>(static_cast<HGDIOBJ>(font)); }

}  // namespace

QzSpriteText::QzSpriteText(const char* name) : QzSprite(name) {}

QzSpriteText::~QzSpriteText() {
    if (font_) DeleteObject(AsFont(font_));
    font_ = nullptr;
    delete[] text_;
    text_ = nullptr;
}

QzSpriteText* CreateQzSpriteText(const char* name) { return new (std::nothrow) QzSpriteText(name); }

// ---- properties ----

void QzSpriteText::SetText(char* text) {
    // The copy is made before the old buffer is freed, so a caller may pass the very pointer this
    // object holds. Null text clears the caption, and Redraw then paints only the background.
    char* copy = CopyCaption(text);
    delete[] text_;
    text_ = copy;
    Redraw();
}

void QzSpriteText::SetTextColor(unsigned long argb) {
    const auto c = static_cast<std::uint32_t>(argb);
    // Converts to the window system's colour order and drops alpha: 0xFF102030 becomes 0x00302010.
    textColor_ = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    Redraw();
}

void QzSpriteText::SetBackgroundColor(unsigned long color) {
    // Stored as given, already in window-system order, unlike the text colour above.
    background_ = static_cast<std::uint32_t>(color);
    Redraw();
}

void QzSpriteText::MakeFont(const char* face, int height, int weight, int italic, int underline) {
    if (font_) DeleteObject(AsFont(font_));
    // A failed creation leaves font_ null, and Redraw then draws with whatever font the device
    // context already has.
    font_ = CreateFontA(height, 0, 0, 0, weight, italic ? 1 : 0, underline ? 1 : 0, 0, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

void QzSpriteText::SetFont(char* face, int size, int weight, int italic, int underline) {
    if (font_) DeleteObject(AsFont(font_));
    // Cleared so that MakeFont does not delete the same handle twice, and so that no dead handle
    // remains if the device context cannot be made.
    font_ = nullptr;
    if (HDC screen = CreateCompatibleDC(nullptr)) {
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        DeleteDC(screen);
        // Turns points into pixels: size 12 at 96 dots per inch gives 16. The minus sign asks for
        // that character height rather than a cell height.
        MakeFont(face, -MulDiv(size, dpi, 72), weight, italic, underline);
    }
    Redraw();
}

void QzSpriteText::SetTransparent(int transparent) {
    // Only the text's own flag changes here; the sprite's transparency is set in Redraw.
    textFlags_ = transparent ? (textFlags_ | QZSPRITETEXT_TRANSPARENT) : (textFlags_ & ~QZSPRITETEXT_TRANSPARENT);
}

void QzSpriteText::SetAlign(int alignment) {
    // The upper half carries over, so changing the alignment does not lose the other flags.
    textFlags_ = (textFlags_ & 0xFFFF0000u) | (static_cast<std::uint32_t>(alignment) & 0xFFFFu);
    Redraw();
}

// ---- drawing ----

void QzSpriteText::Redraw() {
    // Properties may be set before the sprite has a render object; they are kept, and the cleared
    // flag records that nothing was drawn.
    if (!GetWySprite()) {
        textFlags_ &= ~QZSPRITETEXT_UPTODATE;
        return;
    }
    const int slot = GetCurrentSlot();
    RECT rect{0, 0, GetWidth(), GetHeight()};
    if (IsTransparent()) {
        // The fill is a window-system colour (0x00BBGGRR) while the sprite
        // keys out image pixels (0xAARRGGBB): the key is the filled colour.
        QzSprite::SetTransparentColor(SwapRedBlue(background_));
        // The base setter is named explicitly because this class's own SetTransparent changes
        // nothing but textFlags_.
        QzSprite::SetTransparent(1);
    } else {
        QzSprite::SetTransparent(0);
    }
    HDC dc = static_cast<HDC>(LockSurfaceDC(slot));
    if (!dc) {
        textFlags_ &= ~QZSPRITETEXT_UPTODATE;
        return;
    }
    HBRUSH brush = CreateSolidBrush(background_);
    // The previous font is remembered because a font should not be deleted while selected, and a
    // later MakeFont may delete this one.
    HGDIOBJ previousFont = font_ ? SelectObject(dc, AsFont(font_)) : nullptr;
    ::SetTextColor(dc, textColor_);
    // In opaque mode the text call paints the character cells too, so their colour has to match
    // the fill.
    SetBkColor(dc, background_);
    if (brush) FillRect(dc, &rect, brush);
    if (text_) DrawTextA(dc, text_, -1, &rect, FormatOf(textFlags_ & 0xFFFFu));
    if (previousFont) SelectObject(dc, previousFont);
    if (brush) DeleteObject(brush);
    textFlags_ |= QZSPRITETEXT_UPTODATE;
    ReleaseSurfaceDC(dc, slot);
    Restore();
}

// ---- notifications and copies ----

// As a sprite: a text refers to nothing more.
static const bool kSpriteTextDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzSpriteText), QzSprite::kSpriteDeletions, QzSprite::kSpriteHeldDeletions);

int QzSpriteText::Notify(int kind, QZ_ID id, int arg) {
    if (kind == QZNOTIFY_GETSIZE) return QzSprite::Notify(kind, id, arg) + 20;
    return QzSprite::Notify(kind, id, arg);
}

QZERROR QzSpriteText::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzSpriteText::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_SPRITETEXT, [&] { return CreateQzSpriteText(name); }); r != QZ_OK)
        return r;
    return QzSprite::CreateCopy(name, target);
}

// ---- chunks ----

QzStateChunk* QzSpriteText::WriteBlocks(QzStateChunk* c, std::uint32_t flags) {
    if (!c) return nullptr;
    if (flags & QZSPRITETEXT_CHUNK_TEXT) {
        c->WriteIdentifier(QZSPRITETEXT_CHUNK_TEXT);
        c->WriteString(text_);
    }
    if (flags & QZSPRITETEXT_CHUNK_FONT) {
        LOGFONTA lf{};
        // Without a usable font the section holds an empty face and zero height, which ReadBlocks
        // takes as having no font.
        if (!font_ || GetObjectA(AsFont(font_), sizeof lf, &lf) == 0) lf = LOGFONTA{};
        // Ends the fixed-size name array in any case, so WriteString cannot run past it.
        lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
        c->WriteIdentifier(QZSPRITETEXT_CHUNK_FONT);
        c->WriteString(lf.lfFaceName);
        c->WriteInt(lf.lfHeight);
        c->WriteInt(lf.lfWeight);
        c->WriteInt(lf.lfItalic);
        c->WriteInt(lf.lfUnderline);
    }
    if (flags & QZSPRITETEXT_CHUNK_COLORS) {
        c->WriteIdentifier(QZSPRITETEXT_CHUNK_COLORS);
        c->WriteDword(textColor_);
        c->WriteDword(background_);
        // The alignment follows the colours so that it survives a save;
        // readers of the two colours alone skip it.
        c->WriteDword(textFlags_ & 0xFFFFu);
    }
    c->CloseChunk();
    return c;
}

QzStateChunk* QzSpriteText::Save(QzFile* file, std::uint32_t flags) {
    return WriteBlocks(QzStartDerivedChunk(QZCID_SPRITETEXT, QzSprite::Save(file, flags)),
                       QZSPRITETEXT_CHUNK_TEXT | QZSPRITETEXT_CHUNK_FONT | QZSPRITETEXT_CHUNK_COLORS);
}

// The caller's flags choose the sections here, while Save writes all three whatever its flags are.
QzStateChunk* QzSpriteText::SaveState(std::uint32_t flags) {
    return WriteBlocks(QzStartDerivedChunk(QZCID_SPRITETEXT, QzSprite::SaveState(flags)), flags);
}

// Each section is optional, and a missing one leaves its fields as they were. Sections are found
// by identifier, but the values inside must be read in the order WriteBlocks wrote them.
QZERROR QzSpriteText::ReadBlocks(QzStateChunk* chunk) {
    if (chunk->SeekIdentifier(QZSPRITETEXT_CHUNK_TEXT)) {
        char* text = nullptr;
        chunk->ReadString(&text);
        // Stored directly: the one drawing happens at the end.
        delete[] text_;
        text_ = text;
    }
    if (chunk->SeekIdentifier(QZSPRITETEXT_CHUNK_FONT)) {
        char* face = nullptr;
        chunk->ReadString(&face);
        const std::int32_t height = chunk->ReadInt();
        const std::int32_t weight = chunk->ReadInt();
        const std::int32_t italic = chunk->ReadInt();
        const std::int32_t underline = chunk->ReadInt();
        // The stored height is the font's own, so the font comes back at
        // the same pixel height whatever the screen's resolution now.
        if ((face && *face) || height != 0)
            MakeFont(face ? face : "", height, weight, italic, underline);
        else if (font_) {
            DeleteObject(AsFont(font_));
            font_ = nullptr;
        }
        delete[] face;
    }
    if (const int bytes = chunk->SeekIdentifierAndReturnSize(QZSPRITETEXT_CHUNK_COLORS); bytes > 0) {
        textColor_ = chunk->ReadDword();
        background_ = chunk->ReadDword();
        // A section of 8 bytes holds the two colours alone and keeps the present alignment; 12
        // bytes or more include the alignment word.
        if (bytes >= 12) textFlags_ = (textFlags_ & 0xFFFF0000u) | (chunk->ReadDword() & 0xFFFFu);
    }
    Redraw();
    return QZ_OK;
}

QZERROR QzSpriteText::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    // The sprite part comes first because ReadBlocks ends in a drawing that uses the sprite's slot
    // and size.
    QzSprite::Load(chunk);
    return ReadBlocks(chunk);
}

QZERROR QzSpriteText::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzSprite::ReadState(chunk);
    return ReadBlocks(chunk);
}
