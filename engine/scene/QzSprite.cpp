// The sprite forwards its image operations to its render-engine sprite and
// keeps the 2D entity's size and source rectangle in step with the image.
#include "Qz2/QzSprite.h"

#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"
#include "scene/QzMaterialSupport.h"
#include "scene/QzTextureCalls.h"
#include "win/wingdi.h"

namespace {

// Wraps one render-engine sprite, sprite_, which either belongs to this object or is borrowed from
// another QzSprite whose id is kept in shared_. Image calls go straight to that render object, and
// LoadImageA, Create and LoadMovie then take over the new image's size. ShareSpriteImage switches
// a sprite between owning and borrowing, and Notify calls it when the owner goes away. Save and
// Load carry the image as an owner id, a movie name, or slot bitmaps and file names; SaveState and
// ReadState handle the lighter state under flags.
constexpr std::uint32_t kRenderSpriteClass = 0x10401;

QzObject* NewSprite() { return CreateQzSprite(nullptr); }
struct SpriteFactory {
    // Runs during static initialisation, so the class can be created by its id without anyone
    // calling into this code first.
    SpriteFactory() { QzRegisterObjectFactory(QZCID_SPRITE, &NewSprite); }
} gSpriteFactory;

// Both the current and the last statistics change, so a count read from either one reflects the
// sprite at once.
void CountSprite(int delta) {
    QzGetCurrentStats()->SpriteCount += delta;
    QzGetLastStats()->SpriteCount += delta;
}

char* CopyString(const char* text) {
    if (!text) return nullptr;
    char* copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (copy) std::strcpy(copy, text);
    return copy;
}

// `slot` takes its own copy of `text` (null for none), dropping what it held.
void ReplaceString(char*& slot, const char* text) {
    // The copy is made before the old string is deleted, so `text` may be the very string held in
    // `slot`. If memory runs out the slot ends up null.
    char* copy = CopyString(text);
    delete[] slot;
    slot = copy;
}

// The slot count at the head of a chunk section, or -1 when the section
// cannot hold that many slots (each takes at least one word): a damaged
// count must not make the render engine allocate billions of slots.
int ReadSlotCount(QzStateChunk* chunk, int sectionBytes) {
    const std::int32_t slots = chunk->ReadInt();
    // The count itself takes one of the section's words, hence the minus one: a section of 20
    // bytes has 5 words and may claim at most 4 slots, and one of 4 bytes may claim none.
    if (slots < 0 || slots > sectionBytes / 4 - 1) return -1;
    return slots;
}

}  // namespace

QzSprite::QzSprite(const char* name) : Qz2dEntity(name) {
    sprite_ = qzscene::CreateRenderObject(kRenderSpriteClass, name);
    // Ties the render object back to this sprite. It has to be repeated wherever sprite_ receives
    // a new render object, as ShareSpriteImage and CreateCopy do.
    qzscene::LinkRenderObject(sprite_, this);
    CountSprite(1);
}

QzSprite::~QzSprite() {
    // A borrowed render object belongs to the sprite named by shared_, so deleting it here would
    // take the image from its owner and from the other sprites showing it.
    if (sprite_ && !shared_) qzscene::DeleteRenderObject(sprite_);
    sprite_ = nullptr;
    CountSprite(-1);
    delete[] movie_;
    movie_ = nullptr;
}

QzSprite* CreateQzSprite(const char* name) { return new (std::nothrow) QzSprite(name); }

// ---- description words ----

#define QZ_SPRITE_GETTER(Name, Type, Word) \
    Type QzSprite::Name() { return static_cast<Type>(qztexture::Desc(sprite_).Word); }

// Each getter reads its word from the render engine's description at the time of the call; nothing
// is cached. A sprite that shares an image therefore reports its owner's values, since both hold
// the same render object.
QZ_SPRITE_GETTER(GetWidth, int, Format.Width)
QZ_SPRITE_GETTER(GetHeight, int, Format.Height)
QZ_SPRITE_GETTER(GetBytesPerLine, int, Format.BytesPerLine)
QZ_SPRITE_GETTER(GetBitsPerPixel, int, Format.BitsPerPixel)
QZ_SPRITE_GETTER(GetRedMask, std::uint32_t, Format.RedMask)
QZ_SPRITE_GETTER(GetGreenMask, std::uint32_t, Format.GreenMask)
QZ_SPRITE_GETTER(GetBlueMask, std::uint32_t, Format.BlueMask)
QZ_SPRITE_GETTER(GetAlphaMask, std::uint32_t, Format.AlphaMask)
QZ_SPRITE_GETTER(GetSlotCount, int, SlotCount)
QZ_SPRITE_GETTER(GetCurrentSlot, int, CurrentSlot)
QZ_SPRITE_GETTER(IsTransparent, int, Transparent)
QZ_SPRITE_GETTER(GetTransparentColor, unsigned long, TransparentColor)
#undef QZ_SPRITE_GETTER

int QzSprite::SetSlotCount(int count) { return qztexture::SetDescWord(sprite_, &WyTextureDesc::SlotCount, count); }

// The member pointer picks the description word to change. On a sharing sprite this reaches the
// common render object, so the owner and the other sharers see the new slot too.
int QzSprite::SetCurrentSlot(int slot) { return qztexture::SetDescWord(sprite_, &WyTextureDesc::CurrentSlot, slot); }

void QzSprite::SetTransparent(int transparent) {
    qztexture::SetDescWord(sprite_, &WyTextureDesc::Transparent, transparent);
}

void QzSprite::SetTransparentColor(unsigned long color) {
    qztexture::SetDescWord(sprite_, &WyTextureDesc::TransparentColor, color);
}

int QzSprite::GetSystemTextureDesc(WyImageDesc* desc) { return qztexture::GetSystemTextureDesc(sprite_, desc); }

int QzSprite::GetVideoTextureDesc(WyImageDesc* desc) { return qztexture::GetVideoTextureDesc(sprite_, desc); }

int QzSprite::IsInVideoMemory() {
    WyImageDesc scratch{};
    // Just the return value matters: a video description that can be fetched means the image is
    // there. The scratch description is thrown away.
    return GetVideoTextureDesc(&scratch);
}

// ---- images ----

// The size follows a new image (pixel mode only); slot 0 also resets the
// source rectangle to the whole image.
void QzSprite::TakeImageSize(int slot) {
    const int width = GetWidth();
    const int height = GetHeight();
    SetSize(width, height);
    if (slot == 0) {
        RECT whole{0, 0, width, height};
        SetSourceRect(&whole);
    }
}

int QzSprite::LoadImageA(char* name, int slot) {
    // Without a render engine the texture folders are not searched.
    if (!sprite_ || !QzRenderBound() || !name) return 0;
    char* found = QzFindTextureFile(name);
    // When the search finds nothing, the name is tried as given, so a path outside the texture
    // folders can still load.
    if (!QzRenderCall(&Wy3DFunctionTable::WyTexture_Load, sprite_, found ? found : name, slot)) return 0;
    TakeImageSize(slot);
    return 1;
}

int QzSprite::SaveImage(char* name, int slot) { return qztexture::Save(sprite_, name, slot); }

int QzSprite::Create(int width, int height, int bitsPerPixel, int slot) {
    if (!sprite_ || !QzRenderCall(&Wy3DFunctionTable::WyTexture_Create, sprite_, width, height, bitsPerPixel, slot))
        return 0;
    // Passes 0 whatever slot was created, so the source rectangle returns to the whole image every
    // time.
    TakeImageSize(0);
    return 1;
}

int QzSprite::LoadMovie(char* name, int a, int b, int c) {
    // The name is stored before anything can fail. A movie that does not load, or one named while
    // no render engine is bound, is thus still written by Save; a null name clears the stored one
    // and returns 0.
    ReplaceString(movie_, name);
    if (!sprite_ || !QzRenderBound() || !name) return 0;
    char* found = QzFindTextureFile(name);
    if (!QzRenderCall(&Wy3DFunctionTable::WyTexture_LoadMovie, sprite_, found ? found : name, a, b, c)) return 0;
    TakeImageSize(0);
    return 1;
}

void* QzSprite::GetSlotBitmap(int slot) { return qztexture::GetSlotBitmap(sprite_, slot); }

int QzSprite::SetSlotBitmap(void* bitmap, int slot) { return qztexture::SetSlotBitmap(sprite_, bitmap, slot); }

char* QzSprite::GetSlotFileName(int slot) { return qztexture::GetSlotFileName(sprite_, slot); }

int QzSprite::SetSlotFileName(int slot, char* name) { return qztexture::SetSlotFileName(sprite_, slot, name); }

void* QzSprite::LockSurfacePtr(int slot) { return qztexture::LockSurfacePtr(sprite_, slot); }

int QzSprite::ReleaseSurfacePtr(int slot) { return qztexture::ReleaseSurfacePtr(sprite_, slot); }

void* QzSprite::LockSurfaceDC(int slot) { return qztexture::LockSurfaceDC(sprite_, slot); }

int QzSprite::ReleaseSurfaceDC(void* dc, int slot) { return qztexture::ReleaseSurfaceDC(sprite_, dc, slot); }

int QzSprite::Restore() { return qztexture::Restore(sprite_); }

int QzSprite::SystemToVideoMemory(QzRenderContext* context) { return qztexture::SystemToVideoMemory(sprite_, context); }

int QzSprite::FreeVideoMemory() { return qztexture::FreeVideoMemory(sprite_); }

int QzSprite::ReleaseSlot(int slot) { return qztexture::ReleaseSlot(sprite_, slot); }

int QzSprite::ReleaseAllSlots() {
    // A movie has no slots to release one by one, so this counts as success and leaves the movie
    // in place.
    if (movie_) return 1;
    int n = GetSlotCount();
    // Slot 0 is released again and again, relying on the remaining slots moving down. With 3 slots
    // that is three calls, ending with n at 0 and a result of 1. The counter n also bounds the
    // loop, so a slot count that fails to drop cannot keep it running forever.
    while (GetSlotCount() != 0 && n > 0) {
        --n;
        if (!ReleaseSlot(0)) return 0;
    }
    return n == 0 ? 1 : 0;
}

int QzSprite::SetPixel(int x, int y, unsigned long argb, int slot) {
    return qztexture::SetPixel(sprite_, x, y, argb, slot);
}

unsigned long QzSprite::GetPixel(int x, int y, int slot) { return qztexture::GetPixel(sprite_, x, y, slot); }

// ---- sharing ----

namespace {

// Sprites showing `owner`'s image return to images of their own before the
// owner gives its image up: they must never draw a deleted render object.
void ReleaseSharers(QzSprite* owner) {
    QzObjectArray sprites;
    if (QzGetObjectListByType(QZCID_SPRITE, &sprites, 1) != QZ_OK) return;
    for (sprites.Reset(); !sprites.EndOfList(); sprites.Next()) {
        auto* sprite = static_cast<QzSprite*>(sprites.GetData());
        // The sharer still has shared_ set during this call, so it skips its own ReleaseSharers
        // and the recursion stops one level down. It also leaves the owner's render object alone.
        if (sprite && sprite != owner && sprite->GetSharedSprite() == owner) sprite->ShareSpriteImage(nullptr);
    }
}

}  // namespace

QzSprite* QzSprite::GetSharedSprite() {
    if (!shared_) return nullptr;
    // The owner is looked up by id on each call, not kept as a pointer. If it is gone, or the id
    // now belongs to something that is not a sprite, the answer is null.
    QzObject* object = QzGetObject(shared_);
    return (object && QzIsChildClassOf(object, QZCID_SPRITE)) ? static_cast<QzSprite*>(object) : nullptr;
}

// Passing null ends sharing and gives the sprite a new, empty image of its own. On a sprite that
// already owns its image, null discards that image as well.
void QzSprite::ShareSpriteImage(QzSprite* other) {
    // Share with the image's owner: a sprite that shares hands its owner on,
    // so that every sprite showing an image hears of the owner's deletion.
    for (int hops = 0; other && other->shared_ && hops < 64; ++hops) {
        QzSprite* owner = other->GetSharedSprite();
        if (!owner) break;
        other = owner;
    }
    // Also covers an indirect loop: when B shares A and A is asked to share B, the walk above
    // leads back to A. Going on would delete the very image that is to be shared.
    if (other == this) return;
    if (!shared_) {
        // Sharers must let go first, while the render object still exists; the next line deletes
        // it.
        ReleaseSharers(this);
        qzscene::DeleteRenderObject(sprite_);
    }
    sprite_ = nullptr;
    shared_ = other ? other->GetID() : 0;
    // Records that this sprite now holds the owner's id. It runs for 0 too, so the record follows
    // when sharing ends.
    QzNoteHeld(GetID(), shared_);
    if (other) {
        sprite_ = other->sprite_;
        SetSize(other->GetWidth(), other->GetHeight());
        ReplaceString(movie_, other->movie_);
    } else {
        sprite_ = qzscene::CreateRenderObject(kRenderSpriteClass, GetName());
        qzscene::LinkRenderObject(sprite_, this);
        ReplaceString(movie_, nullptr);
    }
}

// ---- drawing ----

QZERROR QzSprite::Draw(QzRenderContext* context) {
    WyDevice* device = qzscene::ContextDevice(context);
    if (!device) return QZERR_INVALIDPARAMETER;
    if (!sprite_) return QZERR_NOTINITIALIZED;
    WyDeviceDesc desc{};
    QzRenderCall(&Wy3DFunctionTable::WyDevice_GetDeviceDesc, device, &desc);
    QZRECT source{};
    QZRECT destination{};
    // A false answer means there is nothing to draw. It counts as success, and it is reached
    // before the test for a bound render engine.
    if (!MapToScreen(desc, GetWidth(), GetHeight(), &source, &destination)) return QZ_OK;
    if (!QzRenderBound()) return QZERR_RENDERENGINEERROR;
    return QzRenderCall(&Wy3DFunctionTable::WySprite_Draw, sprite_, device, &source.left, &destination.left);
}

// ---- notifications and copies ----

static const bool kSpriteDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzSprite), QzSprite::kSpriteDeletions, QzSprite::kSpriteHeldDeletions);

int QzSprite::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        // The owner counts as used by this sprite, because its image is on show here.
        if (shared_ && id == shared_) return 1;
        break;
    case QZNOTIFY_DELETE:
        // shared_ is still set at this point, so the owner's render object is dropped without
        // being deleted and this sprite gets an empty one.
        if (shared_ && id == shared_) ShareSpriteImage(nullptr);
        break;
    case QZNOTIFY_GETSIZE: {
        int size = Qz2dEntity::Notify(kind, id, arg) + 12;
        // The render object is counted for its owner alone; otherwise an image shown by three
        // sprites would be added up three times.
        if (!shared_ && sprite_) size += qzscene::RenderObjectSize(sprite_);
        return size;
    }
    case QZNOTIFY_CHECK:
        // Catches an owner that has disappeared without a delete notice reaching this sprite.
        if (shared_ && !QzGetObject(shared_)) ShareSpriteImage(nullptr);
        break;
    default:
        break;
    }
    return Qz2dEntity::Notify(kind, id, arg);
}

QZERROR QzSprite::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzSprite::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_SPRITE, [&] { return CreateQzSprite(name); }); r != QZ_OK) return r;
    QZERROR r = Qz2dEntity::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzSprite*>(*target);
    if (shared_) {
        // The copy of a sharing sprite shares the same owner, so no image data is duplicated. The
        // movie name is set again afterwards because sharing has just replaced it with the
        // owner's.
        copy->ShareSpriteImage(GetSharedSprite());
        if (movie_) ReplaceString(copy->movie_, movie_);
        return QZ_OK;
    }
    // A target that shows another sprite's image gets an image of its own
    // first, or the copy would overwrite the other sprite's image.
    if (copy->shared_) copy->ShareSpriteImage(nullptr);
    copy->SetSize(GetWidth(), GetHeight());
    r = QzCreateWyCopy(name, sprite_, &copy->sprite_);
    // The copy call is given the address of sprite_ and may change it, so the link back to the
    // engine object is set again for whatever is there now.
    qzscene::LinkRenderObject(copy->sprite_, copy);
    if (r == QZ_OK) ReplaceString(copy->movie_, movie_);
    return r;
}

void QzSprite::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    // Puts the owner into the file too, so that the owner id written by Save can be resolved on
    // loading.
    if (file) file->SaveObject(GetSharedSprite(), flags);
}

// ---- chunks ----

QzStateChunk* QzSprite::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_SPRITE, Qz2dEntity::Save(file, flags));
    if (!c) return nullptr;
    // A sharing sprite writes the owner's id and nothing more of its image; bitmaps, transparency
    // and current slot are the owner's to save.
    if (QzSprite* shared = GetSharedSprite()) {
        c->WriteIdentifier(QZSPRITE_CHUNK_SHARED);
        c->WriteObjectID(shared->GetID());
    } else {
        if (movie_) {
            c->WriteIdentifier(QZSPRITE_CHUNK_MOVIE);
            c->WriteString(ExtractFileName(movie_));
        } else {
            const int slots = GetSlotCount();
            const char* first = GetSlotFileName(0);
            // Bitmaps are left out only if the write mode has bit 0x2 set and slot 0 has a file
            // name to load from again. Without a name for slot 0 the pixels go into the file
            // whatever the mode, or they would be lost.
            if (!(QzGetFileWriteMode() & 0x2) || !first || !*first) {
                c->WriteIdentifier(QZSPRITE_CHUNK_COMPRESSEDBITMAPS);
                c->WriteInt(slots);
                for (int i = 0; i < slots; ++i) {
                    auto bitmap = static_cast<HBITMAP>(GetSlotBitmap(i));
                    c->WriteCompressedBitmap(bitmap, QzGetImageCompressionMode(), QzGetJpegQuality());
                    // The bitmap returned for a slot belongs to the caller, so it is freed once
                    // written; skipping this would leak one GDI object per slot.
                    if (bitmap) DeleteObject(bitmap);
                }
            }
            c->WriteIdentifier(QZSPRITE_CHUNK_FILENAMES);
            c->WriteInt(slots);
            for (int i = 0; i < slots; ++i) {
                const char* name = GetSlotFileName(i);
                const char* bare = (name && *name) ? ExtractFileName(name) : nullptr;
                // A slot without a name still writes an empty string. Load reads one string per
                // slot, so leaving one out would shift the later names onto the wrong slots.
                c->WriteString(bare ? bare : "");
            }
        }
        c->WriteIdentifier(QZSPRITE_CHUNK_TRANSPARENCY);
        c->WriteDword(static_cast<std::uint32_t>(GetTransparentColor()));
        c->WriteInt(IsTransparent());
        c->WriteIdentifier(QZSPRITE_CHUNK_CURRENTSLOT);
        c->WriteInt(GetCurrentSlot());
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzSprite::SaveState(std::uint32_t flags) { return WriteStateChunk(Qz2dEntity::SaveState(flags), flags); }

QzStateChunk* QzSprite::WriteStateChunk(QzStateChunk* base, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_SPRITE, base);
    if (!c) return nullptr;
    // The section identifiers double as flag bits: a caller asks for a section by setting its
    // identifier in `flags`.
    if (flags & QZSPRITE_CHUNK_TRANSPARENCY) {
        c->WriteIdentifier(QZSPRITE_CHUNK_TRANSPARENCY);
        c->WriteDword(static_cast<std::uint32_t>(GetTransparentColor()));
        c->WriteInt(IsTransparent());
    }
    if (flags & QZSPRITE_CHUNK_CURRENTSLOT) {
        c->WriteIdentifier(QZSPRITE_CHUNK_CURRENTSLOT);
        c->WriteInt(GetCurrentSlot());
    }
    if (flags & QZSPRITE_CHUNK_SHARED) {
        c->WriteIdentifier(QZSPRITE_CHUNK_SHARED);
        c->WriteObjectID(shared_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

namespace {

// Reads a section of slot bitmaps into the sprite; false when a bitmap was
// missing (the named files are then loaded instead).
bool ReadBitmaps(QzSprite* sprite, QzStateChunk* chunk, int bytes, bool compressed) {
    const int slots = ReadSlotCount(chunk, bytes);
    if (slots < 0) return false;
    // The slots must exist before bitmaps are put into them.
    sprite->SetSlotCount(slots);
    bool loaded = true;
    for (int i = 0; i < slots; ++i) {
        HBITMAP bitmap = compressed ? chunk->ReadCompressedBitmap() : chunk->ReadBitmap();
        if (!bitmap) {
            loaded = false;
            // Reading goes on after a missing bitmap, so the chunk position stays in step and the
            // later slots still get theirs.
            continue;
        }
        // The render engine keeps the bitmap it accepts.
        if (!sprite->SetSlotBitmap(bitmap, i)) DeleteObject(bitmap);
    }
    return loaded;
}

// The transparency and current slot sections, both chunk kinds alike.
void ReadTransparencyAndSlot(QzSprite* sprite, QzStateChunk* chunk) {
    // Colour first, then the flag, matching the order in which Save and WriteStateChunk write
    // them.
    if (chunk->SeekIdentifier(QZSPRITE_CHUNK_TRANSPARENCY)) {
        const std::uint32_t color = chunk->ReadDword();
        const std::int32_t transparent = chunk->ReadInt();
        sprite->SetTransparentColor(color);
        sprite->SetTransparent(transparent);
    }
    if (chunk->SeekIdentifier(QZSPRITE_CHUNK_CURRENTSLOT)) sprite->SetCurrentSlot(chunk->ReadInt());
}

void ShareRead(QzSprite* sprite, QzObject* object) {
    // Null has to be stopped here: ShareSpriteImage would take it as an order to drop the sprite's
    // present image for an empty one.
    if (object && object != sprite && QzIsChildClassOf(object, QZCID_SPRITE))
        sprite->ShareSpriteImage(static_cast<QzSprite*>(object));
}

}  // namespace

QZERROR QzSprite::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz2dEntity::Load(chunk);
    if (chunk->SeekIdentifier(QZSPRITE_CHUNK_SHARED)) ShareRead(this, chunk->ReadObject(QZCID_SPRITE));
    bool loaded = false;
    int bytes = 0;
    if ((bytes = chunk->SeekIdentifierAndReturnSize(QZSPRITE_CHUNK_COMPRESSEDBITMAPS)) > 0)
        loaded = ReadBitmaps(this, chunk, bytes, true);
    else if ((bytes = chunk->SeekIdentifierAndReturnSize(QZSPRITE_CHUNK_BITMAPS)) > 0)
        loaded = ReadBitmaps(this, chunk, bytes, false);
    if ((bytes = chunk->SeekIdentifierAndReturnSize(QZSPRITE_CHUNK_FILENAMES)) > 0) {
        // Validated again because this section carries its own count. A bad count skips the names
        // but not the sections after them.
        const int slots = ReadSlotCount(chunk, bytes);
        if (slots >= 0) {
            SetSlotCount(slots);
            for (int i = 0; i < slots; ++i) {
                char* name = nullptr;
                chunk->ReadString(&name);
                if (name && *name) {
                    RECT source{};
                    // Loading an image into slot 0 resets the source rectangle to the whole image,
                    // so the present one is kept aside and put back. If all bitmaps came from the
                    // chunk, the name is merely attached; otherwise the image is loaded from the
                    // named file.
                    GetSourceRect(&source);
                    if (loaded)
                        SetSlotFileName(i, name);
                    else
                        LoadImageA(name, i);
                    SetSourceRect(&source);
                }
                // ReadString hands over a newly allocated string, to be freed even when it is
                // empty.
                delete[] name;
            }
        }
    }
    if (chunk->SeekIdentifier(QZSPRITE_CHUNK_MOVIE)) {
        char* name = nullptr;
        chunk->ReadString(&name);
        if (name && *name) {
            RECT source{};
            GetSourceRect(&source);
            LoadMovie(QzFindTextureFile(name), 0, 0, 16);
            // LoadMovie resets the source rectangle on success, so the saved one is put back here
            // as well.
            SetSourceRect(&source);
        }
        delete[] name;
    }
    ReadTransparencyAndSlot(this, chunk);
    return QZ_OK;
}

QZERROR QzSprite::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz2dEntity::ReadState(chunk);
    int bytes = 0;
    if ((bytes = chunk->SeekIdentifierAndReturnSize(QZSPRITE_CHUNK_BITMAPS)) > 0)
        ReadBitmaps(this, chunk, bytes, false);
    ReadTransparencyAndSlot(this, chunk);
    // Sharing comes last, so the bitmaps and words read above go to the render object the sprite
    // held before.
    if (chunk->SeekIdentifier(QZSPRITE_CHUNK_SHARED)) ShareRead(this, chunk->ReadObject(QZCID_SPRITE));
    return QZ_OK;
}
