// The texture forwards slots, pixels and properties to its render-engine
// texture and keeps only the movie name and the desired video format.
#include "Qz2/QzTexture.h"

#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzStateChunk.h"
#include "WyImage.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzCopySupport.h"
#include "scene/QzMaterialSupport.h"
#include "scene/QzTextureCalls.h"
#include "win/wingdi.h"

namespace {

// Wraps one render-engine texture, which the object creates, owns and deletes, and passes nearly
// all queries and changes on to it through texture_. The movie name and the desired video format
// live outside that engine object, so copying and saving have to carry them separately. Saving
// writes either a movie name or the slots, as pixels, file names or both. Loading tries the pixels
// first, because their success decides whether the named files are opened or merely remembered.
char* CopySlotText(const char* text) {
    if (!text) return nullptr;
    char* copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (copy) std::strcpy(copy, text);
    return copy;
}

// Goes straight to the render engine and leaves desiredFormat_ alone, unlike ChangeVideoFormat.
void ApplyVideoFormat(WyObject* texture, WyImageDesc* format) {
    if (texture) QzRenderCall(&Wy3DFunctionTable::WyTexture_ChangeVideoFormat, texture, format);
}

QzObject* NewTexture() { return CreateQzTexture(nullptr); }
struct TextureFactory {
    // Building the static object registers the factory during static initialisation.
    TextureFactory() { QzRegisterObjectFactory(QZCID_TEXTURE, &NewTexture); }
} gTextureFactory;

// Both the current and the last statistics are adjusted, so the count agrees whichever of the two
// is read. The constructor adds one and the destructor takes it away.
void CountTexture(int delta) {
    QzGetCurrentStats()->TextureCount += delta;
    QzGetLastStats()->TextureCount += delta;
}

}  // namespace

// Reads the description; false when there is no render texture or the
// render engine refuses.
QzTexture::QzTexture(const char* name) : QzBeObject(name) {
    texture_ = qzscene::CreateRenderObject(qzscene::kRenderTextureClass, name);
    // Ties the render object back to this texture; the copy methods must do the same for each
    // render texture they make.
    qzscene::LinkRenderObject(texture_, this);
    // The engine-wide default; not remembered as this texture's own wish.
    WyImageDesc format{};
    QzGetDesiredTexturesVideoFormat(&format);
    ApplyVideoFormat(texture_, &format);
    CountTexture(1);
}

QzTexture::~QzTexture() {
    if (texture_) qzscene::DeleteRenderObject(texture_);
    texture_ = nullptr;
    CountTexture(-1);
    delete[] movie_;
    delete desiredFormat_;
}

QzTexture* CreateQzTexture(char* name) { return new (std::nothrow) QzTexture(name); }

// ---- description words ----

#define QZ_TEXTURE_GETTER(Name, Type, Word) \
    Type QzTexture::Name() { return static_cast<Type>(qztexture::Desc(texture_).Word); }

// Each generated getter goes to the description through texture_ and casts one word of it. No copy
// is kept in this object that could go stale.
QZ_TEXTURE_GETTER(GetWidth, int, Format.Width)
QZ_TEXTURE_GETTER(GetHeight, int, Format.Height)
QZ_TEXTURE_GETTER(GetBytesPerLine, int, Format.BytesPerLine)
QZ_TEXTURE_GETTER(GetBitsPerPixel, int, Format.BitsPerPixel)
QZ_TEXTURE_GETTER(GetRedMask, std::uint32_t, Format.RedMask)
QZ_TEXTURE_GETTER(GetGreenMask, std::uint32_t, Format.GreenMask)
QZ_TEXTURE_GETTER(GetBlueMask, std::uint32_t, Format.BlueMask)
QZ_TEXTURE_GETTER(GetAlphaMask, std::uint32_t, Format.AlphaMask)
QZ_TEXTURE_GETTER(IsTransparent, int, Transparent)
QZ_TEXTURE_GETTER(GetTransparentColor, unsigned long, TransparentColor)
QZ_TEXTURE_GETTER(IsAlphaForced, int, AlphaForced)
QZ_TEXTURE_GETTER(GetCurrentSlot, int, CurrentSlot)
QZ_TEXTURE_GETTER(GetSlotCount, int, SlotCount)
#undef QZ_TEXTURE_GETTER

void QzTexture::SetTransparent(int transparent) {
    // The pointer to member selects which word of the description changes; the setters below
    // differ only in that word and in whether they return the result.
    qztexture::SetDescWord(texture_, &WyTextureDesc::Transparent, transparent);
}

void QzTexture::SetTransparentColor(unsigned long argb) {
    qztexture::SetDescWord(texture_, &WyTextureDesc::TransparentColor, argb);
}

void QzTexture::ForceAlphaUsage(int forced) { qztexture::SetDescWord(texture_, &WyTextureDesc::AlphaForced, forced); }

int QzTexture::SetCurrentSlot(int slot) { return qztexture::SetDescWord(texture_, &WyTextureDesc::CurrentSlot, slot); }

int QzTexture::SetSlotCount(int count) { return qztexture::SetDescWord(texture_, &WyTextureDesc::SlotCount, count); }

QzRenderContext* QzTexture::IsTargetOfRenderContext() {
    // The description's device word is 32 bits wide and cannot name a 64-bit
    // device, so the owner is found among the contexts drawing into textures.
    QzRenderManager* manager = QzGetRenderManager();
    // The first context whose target is this texture is returned, or null when there is none.
    for (int i = 0, n = manager->GetRenderContextCount(); i < n; ++i) {
        QzRenderContext* context = manager->GetRenderContext(i);
        if (context && context->GetTargetTexture() == this) return context;
    }
    return nullptr;
}

int QzTexture::GetSystemTextureDesc(WyImageDesc* desc) { return qztexture::GetSystemTextureDesc(texture_, desc); }

int QzTexture::GetVideoTextureDesc(WyImageDesc* desc) { return qztexture::GetVideoTextureDesc(texture_, desc); }

int QzTexture::IsInVideoMemory() {
    WyImageDesc desc{};
    // The description is thrown away; only the call's result answers the question.
    return GetVideoTextureDesc(&desc);
}

// ---- slots ----

int QzTexture::LoadImageA(char* path, int slot) {
    // Without a render engine the texture folders are not searched.
    if (!texture_ || !QzRenderBound() || !path) return 0;
    // A name the search does not find is passed to the render engine as given, so a path outside
    // the texture folders can still load.
    char* found = QzFindTextureFile(path);
    int result = QzRenderCall(&Wy3DFunctionTable::WyTexture_Load, texture_, found ? found : path, slot);
    // A file that is missing now keeps its name, so a later save names it.
    if (!result) SetSlotFileName(slot, path);
    return result;
}

int QzTexture::SaveImage(char* path, int slot) { return qztexture::Save(texture_, path, slot); }

int QzTexture::Create(int width, int height, int bitsPerPixel, int slot) {
    // Like the other direct engine calls here, this returns 0 when there is no render texture.
    return texture_ ? QzRenderCall(&Wy3DFunctionTable::WyTexture_Create, texture_, width, height, bitsPerPixel, slot)
                    : 0;
}

char* QzTexture::GetSlotFileName(int slot) { return qztexture::GetSlotFileName(texture_, slot); }

int QzTexture::SetSlotFileName(int slot, char* name) { return qztexture::SetSlotFileName(texture_, slot, name); }

void* QzTexture::GetSlotBitmap(int slot) { return qztexture::GetSlotBitmap(texture_, slot); }

int QzTexture::SetSlotBitmap(void* bitmap, int slot) { return qztexture::SetSlotBitmap(texture_, bitmap, slot); }

void* QzTexture::LockSurfacePtr(int slot) { return qztexture::LockSurfacePtr(texture_, slot); }

int QzTexture::ReleaseSurfacePtr(int slot) { return qztexture::ReleaseSurfacePtr(texture_, slot); }

void* QzTexture::LockSurfaceDC(int slot) { return qztexture::LockSurfaceDC(texture_, slot); }

int QzTexture::ReleaseSurfaceDC(void* dc, int slot) { return qztexture::ReleaseSurfaceDC(texture_, dc, slot); }

int QzTexture::SetPixel(int x, int y, unsigned long argb, int slot) {
    return qztexture::SetPixel(texture_, x, y, argb, slot);
}

unsigned long QzTexture::GetPixel(int x, int y, int slot) { return qztexture::GetPixel(texture_, x, y, slot); }

int QzTexture::ReleaseSlot(int slot) { return qztexture::ReleaseSlot(texture_, slot); }

int QzTexture::ReleaseAllSlots() {
    // A movie's slots are left alone, and the call still reports success.
    if (movie_) return 1;
    // The starting count limits the loop, so a release that reports success without lowering the
    // count cannot keep it running forever. With three slots, slot 0 is released three times, n
    // falls from 3 to 0 and the result is 1.
    int n = GetSlotCount();
    while (GetSlotCount() != 0 && n > 0) {
        --n;
        if (!ReleaseSlot(0)) return 0;
    }
    return n == 0 ? 1 : 0;
}

int QzTexture::Restore() { return qztexture::Restore(texture_); }

int QzTexture::SystemToVideoMemory(QzRenderContext* context) {
    return qztexture::SystemToVideoMemory(texture_, context);
}

int QzTexture::FreeVideoMemory() { return qztexture::FreeVideoMemory(texture_); }

int QzTexture::ChangeVideoFormat(WyImageDesc* format) {
    // Without a render engine the wish is not kept either.
    if (!QzRenderBound() || !texture_ || !format) return 0;
    // The format is allocated at the first wish, so a null pointer means that none was ever
    // expressed.
    if (!desiredFormat_) {
        desiredFormat_ = new (std::nothrow) WyImageDesc();
        if (!desiredFormat_) return 0;
    }
    *desiredFormat_ = *format;
    // The wish is recorded before the engine is asked. If the engine refuses,
    // GetDesiredVideoFormat still reports it and a file save still writes it.
    return QzRenderCall(&Wy3DFunctionTable::WyTexture_ChangeVideoFormat, texture_, format);
}

int QzTexture::GetDesiredVideoFormat(WyImageDesc* format) {
    if (!format) return 0;
    // The caller's structure is cleared rather than left as it was. The engine-wide default
    // applied in the constructor is not reported here.
    if (!desiredFormat_) {
        *format = WyImageDesc{};
        return 0;
    }
    *format = *desiredFormat_;
    return 1;
}

int QzTexture::SetAsCurrent(QzRenderContext* context) {
    return texture_
               ? QzRenderCall(&Wy3DFunctionTable::WyTexture_SetAsCurrent, texture_, qzscene::ContextDevice(context))
               : 0;
}

int QzTexture::LoadMovie(char* path, int a, int b, int c) {
    char* copy = CopySlotText(path);
    delete[] movie_;
    // The name is stored before the checks below, so it is still there to be saved when no render
    // engine is bound or the movie fails to load. A null path clears it.
    movie_ = copy;
    if (!texture_ || !QzRenderBound() || !path) return 0;
    char* found = QzFindTextureFile(path);
    return QzRenderCall(&Wy3DFunctionTable::WyTexture_LoadMovie, texture_, found ? found : path, a, b, c);
}

// ---- notifications and copies ----

static const bool kTextureDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzTexture), QzBeObject::kDeleteReactions, QzBeObject::kHeldDeletions);

int QzTexture::Notify(int kind, QZ_ID id, int arg) {
    if (kind != QZNOTIFY_GETSIZE) return QzBeObject::Notify(kind, id, arg);
    int size = QzBeObject::Notify(kind, id, arg) + 12;
    // The render texture is part of this object's memory, so its size is added when there is one.
    if (texture_) size += qzscene::RenderObjectSize(texture_);
    return size;
}

void QzTexture::TakeExtrasFrom(const QzTexture* source) {
    // Duplicated before the old name is freed, so the order holds even if source is this object.
    char* movie = CopySlotText(source->movie_);
    delete[] movie_;
    movie_ = movie;
    // A source without a wish leaves the target's present wish untouched.
    if (source->desiredFormat_) {
        if (!desiredFormat_) desiredFormat_ = new (std::nothrow) WyImageDesc();
        if (desiredFormat_) *desiredFormat_ = *source->desiredFormat_;
    }
}

QZERROR QzTexture::Copy(QzCopyContext* context) {
    bool created = false;
    // Begin may create the target or use the one already in the context; created tells which. The
    // failure paths pass it to DropCreated so that a target supplied by the caller can be told
    // from one made here.
    QZERROR r = qzcopy::Begin(
        context, created, [] { return CreateQzTexture(nullptr); },
        [this](QzCopyContext* c) { return QzBeObject::Copy(c); });
    if (r != QZ_OK) return r;
    auto dropCreated = [&]() { qzcopy::DropCreated(context, created); };
    QzObject* target = *context->target;
    qzcopy::Callback(this, context, target, QZCID_TEXTURE);
    // A target supplied by the caller may be of another class, so it is tested before the
    // downcast.
    if (!QzIsChildClassOf(target, QZCID_TEXTURE)) {
        dropCreated();
        return QZERR_INVALIDPARAMETER;
    }
    auto* copy = static_cast<QzTexture*>(target);
    // A texture gets a render texture in its constructor, so the target's own must be deleted
    // before the copy takes its place, or it would leak.
    if (copy->texture_) qzscene::DeleteRenderObject(copy->texture_);
    copy->texture_ = nullptr;
    r = QzCreateWyCopy(GetName(), texture_, &copy->texture_);
    if (r != QZ_OK) {
        dropCreated();
        return r;
    }
    // The copy must answer for its own render texture, not for ours.
    qzscene::LinkRenderObject(copy->texture_, copy);
    copy->TakeExtrasFrom(this);
    return QZ_OK;
}

QZERROR QzTexture::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, GetClassID(), [&] { return CreateQzTexture(name); }); r != QZ_OK)
        return r;
    QZERROR r = QzBeObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzTexture*>(*target);
    r = QzCreateWyCopy(name, texture_, &copy->texture_);
    qzscene::LinkRenderObject(copy->texture_, copy);
    // The render copy does not include the movie name and the video format wish, so they are
    // carried over here.
    copy->TakeExtrasFrom(this);
    return r;
}

// ---- chunks ----

// Pixels are stored raw or through the DCT coder only: asked for another
// coder, a picture would be stored without its colours, so it goes raw.
static int PixelsMode() {
    const int mode = QzGetImageCompressionMode();
    // When the lowest bit is set the whole mode passes through, so 3 stays 3, while 2 becomes 0
    // and is stored raw.
    return (mode & 0x1) ? mode : 0;
}

// The file argument matters only for the desired video format, which a state chunk leaves out. The
// sections must keep the layout ReadChunk expects, with the slot count at the head of both the
// pixel and the file name sections.
QzStateChunk* QzTexture::WriteChunk(QzStateChunk* base, bool file) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_TEXTURE, base);
    if (!chunk) return nullptr;
    WyTextureDesc d;
    qztexture::ReadDesc(texture_, &d);
    if (movie_) {
        chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_MOVIE);
        // Only the bare name is stored; ReadChunk searches the texture folders for it again.
        chunk->WriteString(ExtractFileName(movie_));
    } else {
        const int slots = d.SlotCount;
        const char* first = GetSlotFileName(0);
        // Pixels are left out only when the write mode has this bit and slot 0 has a file name.
        // The names of the other slots are not consulted, so slot 0 decides for the whole texture.
        if (!(QzGetFileWriteMode() & 0x2) || !first || !*first) {
            chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_PIXELS);
            chunk->WriteDword(static_cast<std::uint32_t>(slots));
            for (int i = 0; i < slots; ++i) {
                WyImageDesc format{};
                GetSystemTextureDesc(&format);
                void* pixels = LockSurfacePtr(i);
                chunk->WriteCompressedBitmap(&format, pixels, PixelsMode(), QzGetJpegQuality());
                // Only a slot that was really locked is released.
                if (pixels) ReleaseSurfacePtr(i);
            }
        }
        chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_FILENAMES);
        chunk->WriteDword(static_cast<std::uint32_t>(slots));
        for (int i = 0; i < slots; ++i) {
            const char* name = GetSlotFileName(i);
            const char* bare = (name && *name) ? ExtractFileName(name) : nullptr;
            // A slot without a name writes an empty string, so the names keep their slot positions
            // when read back.
            chunk->WriteString(bare ? bare : "");
        }
    }
    chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_TRANSPARENCY);
    chunk->WriteDword(d.TransparentColor);
    chunk->WriteDword(static_cast<std::uint32_t>(d.Transparent));
    chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_CURRENTSLOT);
    chunk->WriteDword(static_cast<std::uint32_t>(d.CurrentSlot));
    chunk->WriteIdentifier(QZ_TEXTURE_CHUNK_ALPHA);
    chunk->WriteDword(static_cast<std::uint32_t>(d.AlphaForced));
    // The format rides at the end of the alpha section. ReadChunk notices it because the section
    // is then longer than one word.
    if (file && desiredFormat_) chunk->WriteBuffer(sizeof(WyImageDesc), desiredFormat_);
    // Closes the chunk only for a plain texture; a derived class still has its own data to add.
    chunk->CloseIfExactClass(GetClassID());
    return chunk;
}

QzStateChunk* QzTexture::SaveState(std::uint32_t flags) { return WriteChunk(QzBeObject::SaveState(flags), false); }

QzStateChunk* QzTexture::Save(QzFile* file, std::uint32_t flags) {
    return WriteChunk(QzBeObject::Save(file, flags), true);
}

// The slot count at the head of a section, or -1 when the section could
// not hold that many slots (each takes at least one word): a damaged count
// must not make the render engine allocate billions of slots.
static int ReadTextureSlotCount(QzStateChunk* chunk, int sectionBytes) {
    const std::int32_t slots = chunk->ReadInt();
    // One word of the section is the count itself. A section of 40 bytes holds 10 words and so
    // allows at most 9 slots.
    if (slots < 0 || slots > sectionBytes / 4 - 1) return -1;
    return slots;
}

// The sections are looked up by identifier, and a missing one is skipped. A null chunk or an
// impossible slot count ends the load with an error, after which sections already read stay
// applied.
QZERROR QzTexture::ReadChunk(QzStateChunk* chunk, bool file) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    if (file)
        QzBeObject::Load(chunk);
    else
        QzBeObject::ReadState(chunk);
    // Stays 1 only while slots are filled from the chunk itself. The file name section then just
    // records names; at 0 it opens the named files.
    int loaded = 0;
    int bytes = 0;
    if ((bytes = chunk->SeekIdentifierAndReturnSize(QZ_TEXTURE_CHUNK_PIXELS)) > 0) {
        const int slots = ReadTextureSlotCount(chunk, bytes);
        if (slots < 0) return QZERR_INVALIDPARAMETER;
        SetSlotCount(slots);
        loaded = 1;
        for (int i = 0; i < slots; ++i) {
            WyImageDesc format{};
            auto* pixels = static_cast<std::uint8_t*>(chunk->ReadCompressedBitmap(&format));
            if (!pixels) {
                // One missing picture is enough to send all named slots to their files later. The
                // loop still goes on, since the remaining pictures follow in the chunk.
                loaded = 0;
                continue;
            }
            Create(format.Width, format.Height, format.BitsPerPixel, i);
            WyImageDesc system{};
            // The surface's layout is asked for after Create, because it may differ from the
            // stored picture's and the blit needs both descriptions.
            GetSystemTextureDesc(&system);
            if (void* surface = LockSurfacePtr(i)) {
                // Stored rows run in the opposite vertical order to the surface's, hence the
                // flipping blit.
                WyDoBlitUpsideDown(pixels, &format, surface, &system);
                ReleaseSurfacePtr(i);
            } else {
                loaded = 0;
            }
            // The pixel buffer belongs to this method, so it is freed whether or not the surface
            // could be locked.
            delete[] pixels;
        }
    } else if ((bytes = chunk->SeekIdentifierAndReturnSize(QZ_TEXTURE_CHUNK_OLDBITMAPS)) > 0) {
        const int slots = ReadTextureSlotCount(chunk, bytes);
        if (slots < 0) return QZERR_INVALIDPARAMETER;
        SetSlotCount(slots);
        loaded = 1;
        for (int i = 0; i < slots; ++i) {
            HBITMAP bitmap = chunk->ReadBitmap();
            // A bitmap the texture accepts is left to it; a refused one is still ours and is
            // deleted.
            if (!bitmap)
                loaded = 0;
            else if (!SetSlotBitmap(bitmap, i))
                DeleteObject(bitmap);
        }
    }
    if ((bytes = chunk->SeekIdentifierAndReturnSize(QZ_TEXTURE_CHUNK_FILENAMES)) > 0) {
        const int slots = ReadTextureSlotCount(chunk, bytes);
        if (slots < 0) return QZERR_INVALIDPARAMETER;
        // Set again because a chunk may hold names without pixels, and the slots must exist before
        // they are filled.
        SetSlotCount(slots);
        for (int i = 0; i < slots; ++i) {
            char* name = nullptr;
            chunk->ReadString(&name);
            if (name && *name) {
                if (loaded)
                    SetSlotFileName(i, name);
                else
                    LoadImageA(name, i);
            }
            // ReadString allocates the name, so it is freed even when it is empty and unused.
            delete[] name;
        }
    }
    if (chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_MOVIE)) {
        char* name = nullptr;
        chunk->ReadString(&name);
        if (name && *name) LoadMovie(QzFindTextureFile(name), 0, 0, 16);
        delete[] name;
    }
    if (chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_TRANSPARENCY)) {
        // Both values are read before either is applied, in the order WriteChunk stored them:
        // colour, then switch.
        std::uint32_t colour = chunk->ReadDword();
        std::int32_t transparent = chunk->ReadInt();
        SetTransparentColor(colour);
        SetTransparent(transparent);
    }
    // Follows the slot sections, so the slots exist by the time one of them is selected.
    if (chunk->SeekIdentifier(QZ_TEXTURE_CHUNK_CURRENTSLOT)) SetCurrentSlot(chunk->ReadInt());
    const int alphaSize = chunk->SeekIdentifierAndReturnSize(QZ_TEXTURE_CHUNK_ALPHA);
    if (alphaSize > 0) {
        ForceAlphaUsage(chunk->ReadInt());
        // Four bytes are the alpha word alone; anything longer has a video format behind it. Only
        // file loads read it, to match WriteChunk.
        if (file && alphaSize > 4) {
            WyImageDesc format{};
            // Goes through ChangeVideoFormat so that the format becomes this texture's own wish
            // again and is written by the next file save.
            if (chunk->ReadAndFillBuffer(&format, sizeof(format)) > 0) ChangeVideoFormat(&format);
        }
    }
    return QZ_OK;
}

QZERROR QzTexture::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

QZERROR QzTexture::Load(QzStateChunk* chunk) { return ReadChunk(chunk, true); }

// ---- what the kernel asks of textures ----

int QzSceneSubsystem::TextureFreeVideoMemory(QzObject* texture) {
    // None of these four services tests the class or null before casting, so the kernel must pass
    // an existing texture.
    return static_cast<QzTexture*>(texture)->FreeVideoMemory();
}
int QzSceneSubsystem::TextureGetWidth(QzObject* texture) { return static_cast<QzTexture*>(texture)->GetWidth(); }
int QzSceneSubsystem::TextureGetHeight(QzObject* texture) { return static_cast<QzTexture*>(texture)->GetHeight(); }
int QzSceneSubsystem::TextureGetSlotCount(QzObject* texture) {
    return static_cast<QzTexture*>(texture)->GetSlotCount();
}
