// The material forwards every property to its render-engine material: each
// getter reads the whole description, each setter reads, changes one field
// and writes the description back.
#include "Qz2/QzMaterial.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzMaterialSupport.h"

namespace {

using MaterialDesc = WyMaterialDesc;

// The render engine's texture is one of its objects, at the same address;
// the engine holds every render-engine object as a WyObject.
WyTexture* AsRenderTexture(WyObject* texture) { return reinterpret_cast<WyTexture*>(texture); }
WyObject* AsRenderObject(WyTexture* texture) { return reinterpret_cast<WyObject*>(texture); }

// The nearest float to 1/255, which the component scalings use.
constexpr float kColorByteScale = 0.003921569f;

// Unpacks a 0xAARRGGBB value into components from 0 to 1. For example 0x80FF0040 gives a =
// 128/255, about 0.502, r = 1.0, g = 0 and b = 64/255, about 0.251. An alpha byte of 255 does not
// come out below 1.0f, which matters because IsAlphaTransparent compares the diffuse alpha with
// exactly 1.0f.
WyColor FromArgb(unsigned long argb) {
    WyColor c;
    c.r = static_cast<float>((argb >> 16) & 0xFF) * kColorByteScale;
    c.g = static_cast<float>((argb >> 8) & 0xFF) * kColorByteScale;
    c.b = static_cast<float>(argb & 0xFF) * kColorByteScale;
    c.a = static_cast<float>((argb >> 24) & 0xFF) * kColorByteScale;
    return c;
}

WyColor FromFloats(float r, float g, float b, float a) {
    WyColor c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

// Scales components meant to run from 0 to 255. Nothing is clamped: 510 becomes about 2.0, and a
// negative value stays negative.
WyColor FromInts(int r, int g, int b, int a) {
    return FromFloats(static_cast<float>(r) * kColorByteScale, static_cast<float>(g) * kColorByteScale,
                      static_cast<float>(b) * kColorByteScale, static_cast<float>(a) * kColorByteScale);
}

// Resets the description before the call, so the caller does not see leftover stack contents when
// the read fails. False means that there is no render material or that the call failed; the fields
// are then no basis for a write back.
bool ReadDesc(WyObject* material, MaterialDesc* desc) {
    *desc = MaterialDesc{};
    return material && QzRenderCall(&Wy3DFunctionTable::WyMaterial_GetMaterialDesc, material, desc) != 0;
}

// The result of the call is dropped, so a setter that ends here gives its caller no sign of
// failure.
void WriteDesc(WyObject* material, MaterialDesc* desc) {
    if (material) QzRenderCall(&Wy3DFunctionTable::WyMaterial_SetMaterialDesc, material, desc);
}

// Reads the description, lets `change` alter it and writes it back; nothing
// happens when the description cannot be read.
template <typename F>
void Change(WyObject* material, F change) {
    MaterialDesc d;
    if (!ReadDesc(material, &d)) return;
    change(d);
    WriteDesc(material, &d);
}

// T is named by the caller and F is deduced. A failed read yields T{}, which is zero for the
// numbers and enums used here, so a caller can't tell failure from a stored zero.
template <typename T, typename F>
T ReadField(WyObject* material, F get) {
    MaterialDesc d;
    if (!ReadDesc(material, &d)) return T{};
    return get(d);
}

// Finds the engine texture behind a render texture through the owner pointer kept in the render
// object. The class id must equal QZCID_TEXTURE before the downcast; a render texture without an
// owner, or with an owner of another class, gives null.
QzTexture* OwnerOf(WyObject* texture) {
    if (!texture) return nullptr;
    auto* o = static_cast<QzObject*>(QzRenderCall(&Wy3DFunctionTable::WyObject_GetQzObject, texture));
    if (!o || o->GetClassID() != QZCID_TEXTURE) return nullptr;
    return static_cast<QzTexture*>(o);
}

QzObject* NewMaterial() { return CreateQzMaterial(nullptr); }
struct MaterialFactory {
    // Runs during static initialization, through the global gMaterialFactory. The factory registry
    // must therefore be usable before main starts, whatever order the source files are initialized
    // in.
    MaterialFactory() { QzRegisterObjectFactory(QZCID_MATERIAL, &NewMaterial); }
} gMaterialFactory;

}  // namespace

// Creation can give null. The object then still exists with a null material_, in which case its
// property setters do nothing and its getters report zero or leave the caller's colour alone.
QzMaterial::QzMaterial(const char* name) : QzBeObject(name) {
    material_ = qzscene::CreateRenderObject(qzscene::kRenderMaterialClass, name);
    qzscene::LinkRenderObject(material_, this);
}

// Takes over an existing render material: the owner pointer is set to this object, and the
// destructor will delete the render material, so the caller must not delete it as well.
QzMaterial::QzMaterial(const char* name, WyObject* renderMaterial) : QzBeObject(name), material_(renderMaterial) {
    qzscene::LinkRenderObject(material_, this);
}

// Deletes the render material this object owns. The texture is only referred to, by render pointer
// and by id, and is left alone.
QzMaterial::~QzMaterial() {
    if (material_) qzscene::DeleteRenderObject(material_);
    material_ = nullptr;
}

// Gives null instead of throwing when memory runs out, so callers must test the result. The name
// may be null, as it is when the registered factory calls this.
QzMaterial* CreateQzMaterial(char* name) { return new (std::nothrow) QzMaterial(name); }

// ---- colours ----

#define QZ_MATERIAL_COLOUR(Name, Field)                           \
    void QzMaterial::Get##Name(WyColor* color) {                  \
        if (!color) return;                                       \
        MaterialDesc d;                                           \
        if (ReadDesc(material_, &d)) *color = d.Field;            \
    }                                                             \
    void QzMaterial::Set##Name(WyColor* color) {                  \
        if (!color) return;                                       \
        WyColor c = *color;                                       \
        Change(material_, [&](MaterialDesc& d) { d.Field = c; }); \
    }                                                             \
    void QzMaterial::Set##Name(unsigned long argb) {              \
        WyColor c = FromArgb(argb);                               \
        Set##Name(&c);                                            \
    }

// Each use defines a getter and two setters. The getter leaves the caller's colour untouched when
// the description can't be read, so callers should initialize it. The ARGB setter converts and
// then calls the pointer setter, as do the float and integer overloads below, which keeps a single
// place that writes the field.
QZ_MATERIAL_COLOUR(Diffuse, Diffuse)
QZ_MATERIAL_COLOUR(Ambient, Ambient)
QZ_MATERIAL_COLOUR(Specular, Specular)
QZ_MATERIAL_COLOUR(Emissive, Emissive)
#undef QZ_MATERIAL_COLOUR

void QzMaterial::SetDiffuse(float r, float g, float b, float a) {
    WyColor c = FromFloats(r, g, b, a);
    SetDiffuse(&c);
}
void QzMaterial::SetAmbient(float r, float g, float b) {
    WyColor c = FromFloats(r, g, b, 1.0f);
    SetAmbient(&c);
}
void QzMaterial::SetSpecular(float r, float g, float b) {
    WyColor c = FromFloats(r, g, b, 1.0f);
    SetSpecular(&c);
}
void QzMaterial::SetEmissive(float r, float g, float b) {
    WyColor c = FromFloats(r, g, b, 1.0f);
    SetEmissive(&c);
}
void QzMaterial::SetDiffuse(int r, int g, int b, int a) {
    WyColor c = FromInts(r, g, b, a);
    SetDiffuse(&c);
}
void QzMaterial::SetAmbient(int r, int g, int b) {
    // The 0 passed for alpha is a placeholder. Alpha is then set to exactly 1.0f instead of going
    // through the byte scaling; the specular and emissive versions do the same.
    WyColor c = FromInts(r, g, b, 0);
    c.a = 1.0f;
    SetAmbient(&c);
}
void QzMaterial::SetSpecular(int r, int g, int b) {
    WyColor c = FromInts(r, g, b, 0);
    c.a = 1.0f;
    SetSpecular(&c);
}
void QzMaterial::SetEmissive(int r, int g, int b) {
    WyColor c = FromInts(r, g, b, 0);
    c.a = 1.0f;
    SetEmissive(&c);
}

// ---- other properties ----

#define QZ_MATERIAL_PROPERTY(Setter, Getter, Type, Member)                                                    \
    void QzMaterial::Setter(Type value) {                                                                     \
        Change(material_, [&](MaterialDesc& d) { d.Member = static_cast<decltype(d.Member)>(value); });       \
    }                                                                                                         \
    Type QzMaterial::Getter() {                                                                               \
        return ReadField<Type>(material_, [](const MaterialDesc& d) { return static_cast<Type>(d.Member); }); \
    }

// Setters cast the value to the type of the description's field and do not check its range.
// Getters cast back and return zero when there is no readable description, so IsTwoSided answers 0
// for a material without a render object.
QZ_MATERIAL_PROPERTY(SetPower, GetPower, float, Power)
QZ_MATERIAL_PROPERTY(SetTwoSided, IsTwoSided, int, TwoSided)
QZ_MATERIAL_PROPERTY(SetTextureBlendMode, GetTextureBlendMode, WYTEXTURE_BLENDMODE, TextureBlend)
QZ_MATERIAL_PROPERTY(SetTextureMinMode, GetTextureMinMode, WYTEXTURE_FILTERMODE, MinFilter)
QZ_MATERIAL_PROPERTY(SetTextureMagMode, GetTextureMagMode, WYTEXTURE_FILTERMODE, MagFilter)
QZ_MATERIAL_PROPERTY(SetTextureAddressMode, GetTextureAddressMode, WYTEXTURE_ADDRESSMODE, AddressMode)
QZ_MATERIAL_PROPERTY(SetTextureBorderColor, GetTextureBorderColor, unsigned long, BorderColor)
QZ_MATERIAL_PROPERTY(SetSourceBlend, GetSourceBlend, WYBLEND_MODE, SourceBlend)
QZ_MATERIAL_PROPERTY(SetDestBlend, GetDestBlend, WYBLEND_MODE, DestBlend)
QZ_MATERIAL_PROPERTY(SetFillMode, GetFillMode, WYFILL_MODE, FillMode)
QZ_MATERIAL_PROPERTY(SetShadeMode, GetShadeMode, WYSHADE_MODE, ShadeMode)
#undef QZ_MATERIAL_PROPERTY

// ---- texture ----

void QzMaterial::SetTexture(QzTexture* texture) {
    // Keeps two records of the texture in step: the render pointer in the description, which
    // GetTexture follows, and textureId_, which Notify compares with the ids it receives. Code
    // that changes one must change the other, or the deletion of the texture would go unnoticed.
    // Null clears both.
    WyObject* handle = texture ? texture->GetWyTexture() : nullptr;
    Change(material_, [&](MaterialDesc& d) { d.Texture = AsRenderTexture(handle); });
    textureId_ = texture ? texture->GetID() : 0;
}

// Starts from the render material's texture pointer, not from textureId_, and maps it back to its
// owner. Null therefore covers an unreadable description, no texture, and a render texture that no
// engine texture owns.
QzTexture* QzMaterial::GetTexture() {
    MaterialDesc d;
    if (!ReadDesc(material_, &d)) return nullptr;
    return OwnerOf(AsRenderObject(d.Texture));
}

// Either sign is enough: a diffuse alpha below 1, or a destination blend other than WYBLEND_ZERO,
// which lets what is already drawn show through. A diffuse alpha of 0.5 gives 1 even with
// WYBLEND_ZERO. The texture's own alpha is not looked at.
int QzMaterial::IsAlphaTransparent() {
    MaterialDesc d;
    if (!ReadDesc(material_, &d)) return 0;
    return (d.Diffuse.a < 1.0f || d.DestBlend != WYBLEND_ZERO) ? 1 : 0;
}

void QzMaterial::SetAsCurrent(QzRenderContext* context) {
    QzRenderCall(&Wy3DFunctionTable::WyMaterial_SetAsCurrent, material_, qzscene::ContextDevice(context));
}

// ---- notifications ----

// As a behavioral object, and its texture: only a texture can be one.
static const bool kMaterialDeleteReactions = QzDeclareDeleteReactions(
    typeid(QzMaterial), QzBeObject::kDeleteReactions | QzClassSet{QZCID_TEXTURE}, QzBeObject::kHeldDeletions);

// Watches one id, that of the texture, and passes other questions to the base class. The answer
// for a used texture is given at once, without asking the base.
int QzMaterial::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (!QzGetObject(id)) return 0;
        if (id == textureId_) return 1;
        return QzBeObject::Notify(kind, id, arg);
    case QZNOTIFY_DELETE:
        // An id that no longer resolves can't be handled as a single deletion, so the call turns
        // into a general check, which tests the stored texture id instead.
        if (!QzGetObject(id)) return Notify(QZNOTIFY_CHECK, 0, 0);
        if (id == textureId_) SetTexture(nullptr);
        return QzBeObject::Notify(kind, id, arg);
    case QZNOTIFY_GETSIZE: {
        int size = QzBeObject::Notify(kind, id, arg) + 8;
        if (material_) size += qzscene::RenderObjectSize(material_);
        return size;
    }
    case QZNOTIFY_CHECK:
        // Drops the texture when its id no longer resolves, so that the render material does not
        // keep pointing at a texture that is gone.
        if (!QzGetObject(textureId_)) SetTexture(nullptr);
        return QzBeObject::Notify(kind, id, arg);
    default:
        return QzBeObject::Notify(kind, id, arg);
    }
}

// ---- copies ----

// A material copies nothing through a copy context: its copies are made
// whole by CreateCopy.
QZERROR QzMaterial::Copy(QzCopyContext*) { return QZ_OK; }

// The base class copies its own part first, then the render material is copied in one call, which
// carries the description across. textureId_ lives outside the render object and has to be copied
// by hand; without it the copy would not react when the shared texture is deleted.
QZERROR QzMaterial::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_MATERIAL, [&] { return CreateQzMaterial(name); }); r != QZ_OK)
        return r;
    QZERROR r = QzBeObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzMaterial*>(*target);
    r = QzCreateWyCopy(name, material_, &copy->material_);
    if (r != QZ_OK) return QZERR_RENDERENGINEERROR;
    copy->textureId_ = textureId_;
    return QZ_OK;
}

// ---- chunks ----

QzStateChunk* QzMaterial::WriteChunk(QzStateChunk* base, bool section) {
    // Wraps the base object's chunk in a material chunk. Without the section, or when the
    // description can't be read, the chunk is still closed and returned; ReadChunk accepts a chunk
    // that lacks the section.
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_MATERIAL, base);
    if (!chunk) return nullptr;
    MaterialDesc d;
    if (section && ReadDesc(material_, &d)) {
        chunk->WriteIdentifier(QZ_MATERIAL_CHUNK_ID);
        // Each colour is four floats, 16 bytes. From here on the order is the format: ReadChunk
        // reads the values back by position, with no tag for each one.
        chunk->WriteBuffer(16, &d.Diffuse);
        chunk->WriteBuffer(16, &d.Ambient);
        chunk->WriteBuffer(16, &d.Specular);
        chunk->WriteBuffer(16, &d.Emissive);
        chunk->WriteFloat(d.Power);
        chunk->WriteWyObject(AsRenderObject(d.Texture));
        // These nine words must keep the same order as the pointer list in ReadChunk. Swapping two
        // here alone would load, for example, the fill mode as the shade mode without any error.
        const std::int32_t words[] = {d.TwoSided,  d.TextureBlend, d.MinFilter, d.MagFilter,  d.SourceBlend,
                                      d.DestBlend, d.ShadeMode,    d.FillMode,  d.AddressMode};
        for (std::int32_t w : words) chunk->WriteDword(static_cast<std::uint32_t>(w));
        chunk->WriteDword(d.BorderColor);
    }
    chunk->CloseChunk();
    return chunk;
}

// The section's identifier doubles as its flag bit, so a state save can leave the material's data
// out. Save passes true and writes the section whatever the flags are.
QzStateChunk* QzMaterial::SaveState(std::uint32_t flags) {
    return WriteChunk(QzBeObject::SaveState(flags), (flags & QZ_MATERIAL_CHUNK_ID) != 0);
}

QzStateChunk* QzMaterial::Save(QzFile* file, std::uint32_t flags) {
    return WriteChunk(QzBeObject::Save(file, flags), true);
}

// Shared by Load and ReadState, which differ only in the base class call that `file` selects. The
// base part is read first, then the material section is sought by its identifier.
QZERROR QzMaterial::ReadChunk(QzStateChunk* chunk, bool file) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    if (file)
        QzBeObject::Load(chunk);
    else
        QzBeObject::ReadState(chunk);
    // A chunk without the section is not an error: the material keeps the values it has.
    if (!chunk->SeekIdentifier(QZ_MATERIAL_CHUNK_ID)) return QZ_OK;
    MaterialDesc d;
    // Starts from the current description, so a field that the section does not hold survives the
    // write at the end.
    if (!ReadDesc(material_, &d)) return QZ_OK;
    WyColor* colours[4] = {&d.Diffuse, &d.Ambient, &d.Specular, &d.Emissive};
    for (WyColor* c : colours) chunk->ReadAndFillBuffer(c, sizeof(WyColor));
    d.Power = chunk->ReadFloat();
    d.Texture = static_cast<WyTexture*>(chunk->ReadWyObject(QZCID_TEXTURE));
    std::int32_t* words[9] = {&d.TwoSided,  &d.TextureBlend, &d.MinFilter, &d.MagFilter,  &d.SourceBlend,
                              &d.DestBlend, &d.ShadeMode,    &d.FillMode,  &d.AddressMode};
    for (std::int32_t* w : words) *w = static_cast<std::int32_t>(chunk->ReadDword());
    d.BorderColor = chunk->ReadDword();
    // The id is taken from the texture that was just resolved, not from the chunk, so it agrees
    // with the pointer about to be written. A texture without an engine owner gives 0.
    QzTexture* texture = OwnerOf(AsRenderObject(d.Texture));
    textureId_ = texture ? texture->GetID() : 0;
    WriteDesc(material_, &d);
    return QZ_OK;
}

QZERROR QzMaterial::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

QZERROR QzMaterial::Load(QzStateChunk* chunk) { return ReadChunk(chunk, true); }

// ---- files and scenes ----

void QzMaterial::PreSave(QzFile* file, std::uint32_t flags) {
    // Passes the texture to the file too, since the material's chunk only holds a reference to it.
    // Without a file, only the base class does its work.
    QzBeObject::PreSave(file, flags);
    QzTexture* texture = GetTexture();
    if (texture && file) file->SaveObject(texture, flags);
}

void QzMaterial::AddToScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObject::AddToScene(scene, dependencies);
    if (!dependencies) return;
    if (QzTexture* texture = GetTexture()) scene->AddObjectReference(texture);
}

// Mirrors AddToScene and must get the same `dependencies` value for the references to balance. The
// texture is looked up at the time of each call, so it should be the same one in both.
void QzMaterial::RemoveFromScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObject::RemoveFromScene(scene, dependencies);
    if (!dependencies) return;
    if (QzTexture* texture = GetTexture()) scene->RemoveObjectReference(texture);
}

// ---- what the kernel asks of materials ----

void QzSceneSubsystem::MaterialClearTexture(QzObject* material) {
    // The cast is unchecked here and in the getters below: the caller must already know that the
    // object is a material.
    static_cast<QzMaterial*>(material)->SetTexture(nullptr);
}
void QzSceneSubsystem::MaterialGetDiffuse(QzObject* m, WyColor* c) { static_cast<QzMaterial*>(m)->GetDiffuse(c); }
void QzSceneSubsystem::MaterialGetAmbient(QzObject* m, WyColor* c) { static_cast<QzMaterial*>(m)->GetAmbient(c); }
void QzSceneSubsystem::MaterialGetSpecular(QzObject* m, WyColor* c) { static_cast<QzMaterial*>(m)->GetSpecular(c); }
void QzSceneSubsystem::MaterialGetEmissive(QzObject* m, WyColor* c) { static_cast<QzMaterial*>(m)->GetEmissive(c); }
