// The 3D sprite keeps its look in the render engine's 3D sprite description:
// every setter reads the whole description, changes its words and writes it
// back.
#include "Qz2/QzSprite3D.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"
#include "scene/QzMaterialSupport.h"

namespace {

// Shows a flat image in the 3D scene through a render-engine object that the entity base receives
// at construction. The material is recorded twice, as a render pointer in the description and as
// an id in material_, and the two must change together: drawing uses the first, while Notify
// compares ids with the second. Saving and reading back go through one block of words, shared by
// files and state chunks.
constexpr std::uint32_t kRenderSprite3DClass = 0x20201;

QzObject* NewSprite3D() { return CreateQzSprite3D(nullptr); }
struct Sprite3DFactory {
    Sprite3DFactory() { QzRegisterObjectFactory(QZCID_SPRITE3D, &NewSprite3D); }
} gSprite3DFactory;

// The description is cleared before the call, so a failure leaves zeros. Getters that ignore the
// result then report 0, and setters start from an empty description.
bool ReadDesc(WyObject* sprite, WySprite3DDesc* desc) {
    *desc = WySprite3DDesc{};
    return sprite && QzRenderCall(&Wy3DFunctionTable::WySprite3D_GetSpriteDesc, sprite, desc) != 0;
}

void WriteDesc(WyObject* sprite, WySprite3DDesc* desc) {
    if (sprite) QzRenderCall(&Wy3DFunctionTable::WySprite3D_SetSpriteDesc, sprite, desc);
}

WyObject* MaterialObject(WyMaterial* material) { return reinterpret_cast<WyObject*>(material); }

// The engine material behind a render material, or null.
QzObject* EngineMaterial(WyMaterial* material) {
    if (!material) return nullptr;
    auto* object =
        static_cast<QzObject*>(QzRenderCall(&Wy3DFunctionTable::WyObject_GetQzObject, MaterialObject(material)));
    return (object && QzIsChildClassOf(object, QZCID_MATERIAL)) ? object : nullptr;
}

}  // namespace

QzSprite3D::QzSprite3D(const char* name) : Qz3dEntity(name, qzscene::CreateRenderObject(kRenderSprite3DClass, name)) {}

// Nothing to release here: material_ is an id, not an owning pointer.
QzSprite3D::~QzSprite3D() = default;

QzSprite3D* CreateQzSprite3D(const char* name) { return new (std::nothrow) QzSprite3D(name); }

// ---- description words ----

void QzSprite3D::SetMaterial(QzMaterial* material) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    d.Material = material ? reinterpret_cast<WyMaterial*>(material->GetWyMaterial()) : nullptr;
    WriteDesc(GetWyMoveable(), &d);
    // Keeps the id in step with the pointer just written, and 0 stands for no material.
    material_ = material ? material->GetID() : 0;
}

QzMaterial* QzSprite3D::GetMaterial() {
    WySprite3DDesc d;
    if (!ReadDesc(GetWyMoveable(), &d)) return nullptr;
    // The answer comes from the render description, not from material_, so it names the material
    // the render engine really holds.
    return static_cast<QzMaterial*>(EngineMaterial(d.Material));
}

void QzSprite3D::SetSize(float width, float height) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    // The description holds half sizes: a width of 10 is stored as 5, and GetSize doubles it to 10
    // again.
    d.HalfWidth = width / 2.0f;
    d.HalfHeight = height / 2.0f;
    WriteDesc(GetWyMoveable(), &d);
}

void QzSprite3D::GetSize(float* width, float* height) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    if (width) *width = d.HalfWidth * 2.0f;
    if (height) *height = d.HalfHeight * 2.0f;
}

void QzSprite3D::SetOffset(float x, float y) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    d.OffsetX = x;
    d.OffsetY = y;
    WriteDesc(GetWyMoveable(), &d);
}

void QzSprite3D::GetOffset(float* x, float* y) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    if (x) *x = d.OffsetX;
    if (y) *y = d.OffsetY;
}

void QzSprite3D::SetUVMapping(float leftU, float topV, float rightU, float bottomV) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    d.LeftU = leftU;
    d.TopV = topV;
    d.RightU = rightU;
    d.BottomV = bottomV;
    WriteDesc(GetWyMoveable(), &d);
}

void QzSprite3D::GetUVMapping(float* leftU, float* topV, float* rightU, float* bottomV) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    if (leftU) *leftU = d.LeftU;
    if (topV) *topV = d.TopV;
    if (rightU) *rightU = d.RightU;
    if (bottomV) *bottomV = d.BottomV;
}

void QzSprite3D::SetMode(WYSPRITE3D_TYPE mode) {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    d.Mode = mode;
    WriteDesc(GetWyMoveable(), &d);
}

WYSPRITE3D_TYPE QzSprite3D::GetMode() {
    WySprite3DDesc d;
    ReadDesc(GetWyMoveable(), &d);
    return static_cast<WYSPRITE3D_TYPE>(d.Mode);
}

// ---- notifications and copies ----

// As an entity, and its material: only a material, whose every deletion
// an entity hears, can be one.
static const bool kSprite3DDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzSprite3D), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzSprite3D::Notify(int kind, QZ_ID id, int arg) {
    QzObject* object = QzGetObject(id);
    switch (kind) {
    case QZNOTIFY_ISUSED:
        // An id that resolves to nothing suggests dead objects, so a check first clears a stale
        // material_. Otherwise the comparison below could match a material that no longer exists.
        if (!object) Notify(QZNOTIFY_CHECK, 0, 0);
        if (material_ && id == material_) return 1;
        break;
    case QZNOTIFY_DELETE:
        if (!object) return 0;
        // Clears the render pointer along with the id, so the sprite is not drawn with a deleted
        // material.
        if (material_ && id == material_) SetMaterial(nullptr);
        break;
    case QZNOTIFY_GETSIZE:
        return Qz3dEntity::Notify(kind, id, arg) + 4;
    case QZNOTIFY_CHECK:
        if (material_) {
            QzObject* material = QzGetObject(material_);
            // The class is tested as well as existence, since an id that now belongs to some other
            // kind of object must not pass for the material.
            if (!material || !QzIsChildClassOf(material, QZCID_MATERIAL)) SetMaterial(nullptr);
        }
        break;
    default:
        break;
    }
    return Qz3dEntity::Notify(kind, id, arg);
}

QZERROR QzSprite3D::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzSprite3D::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_SPRITE3D, [&] { return CreateQzSprite3D(name); }); r != QZ_OK)
        return r;
    QZERROR r = Qz3dEntity::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzSprite3D*>(*target);
    WyObject* destination = copy->GetWyMoveable();
    // The copy needs a render object to copy into, so without one this stops before the render
    // engine is called.
    if (!destination) return QZERR_RENDERENGINEERROR;
    r = QzCreateWyCopy(name, GetWyMoveable(), &destination);
    if (r != QZ_OK) return r;
    // The render copy leaves some words (the UV mapping) behind: the whole
    // description goes across.
    WySprite3DDesc d;
    if (ReadDesc(GetWyMoveable(), &d)) WriteDesc(destination, &d);
    // The description carried the material pointer across, so the id must follow; without it the
    // copy would ignore the material's deletion and keep a dangling pointer.
    copy->material_ = material_;
    return QZ_OK;
}

void QzSprite3D::PreSave(QzFile* file, std::uint32_t flags) {
    Qz3dEntity::PreSave(file, flags);
    WySprite3DDesc d;
    if (!file || !ReadDesc(GetWyMoveable(), &d) || !d.Material) return;
    // The description block refers to the material, so the material is saved too and the reference
    // can be resolved on loading.
    if (QzObject* material = EngineMaterial(d.Material)) file->SaveObject(material, flags);
}

// ---- chunks ----

namespace {

// Writes nine plain words and then the material. ReadChunk takes them back in exactly this order,
// so a change here needs the same change there. If the description cannot be read, zeros are
// written and the block keeps its length.
void WriteDescBlock(QzStateChunk* c, WyObject* sprite) {
    WySprite3DDesc d;
    ReadDesc(sprite, &d);
    c->WriteIdentifier(QZSPRITE3D_CHUNK_DESC);
    c->WriteInt(d.Mode);
    c->WriteFloat(d.HalfWidth);
    c->WriteFloat(d.HalfHeight);
    c->WriteFloat(d.OffsetX);
    c->WriteFloat(d.OffsetY);
    c->WriteFloat(d.LeftU);
    c->WriteFloat(d.TopV);
    c->WriteFloat(d.RightU);
    c->WriteFloat(d.BottomV);
    c->WriteWyObject(d.Material);
}

}  // namespace

QzStateChunk* QzSprite3D::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_SPRITE3D, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    WriteDescBlock(c, GetWyMoveable());
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzSprite3D::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_SPRITE3D, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZSPRITE3D_CHUNK_DESC) WriteDescBlock(c, GetWyMoveable());
    c->CloseIfExactClass(GetClassID());
    return c;
}

// `file` decides which base reader runs first; the sprite's own section has the same layout in
// both chunk kinds. A chunk without that section leaves the look unchanged and still returns
// QZ_OK.
QZERROR QzSprite3D::ReadChunk(QzStateChunk* chunk, bool file) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    if (file)
        Qz3dEntity::Load(chunk);
    else
        Qz3dEntity::ReadState(chunk);
    if (chunk->SeekIdentifier(QZSPRITE3D_CHUNK_DESC)) {
        WySprite3DDesc d;
        // Starts from the present description, so any word the section does not carry keeps its
        // value.
        ReadDesc(GetWyMoveable(), &d);
        d.Mode = chunk->ReadInt();
        d.HalfWidth = chunk->ReadFloat();
        d.HalfHeight = chunk->ReadFloat();
        d.OffsetX = chunk->ReadFloat();
        d.OffsetY = chunk->ReadFloat();
        d.LeftU = chunk->ReadFloat();
        d.TopV = chunk->ReadFloat();
        d.RightU = chunk->ReadFloat();
        d.BottomV = chunk->ReadFloat();
        auto* material = static_cast<WyMaterial*>(chunk->ReadWyObject(QZCID_MATERIAL));
        // Only a render material may sit in the material word.
        QzObject* owner = EngineMaterial(material);
        d.Material = owner ? material : nullptr;
        WriteDesc(GetWyMoveable(), &d);
        // Taken from the verified owner, so a rejected material leaves both the pointer and the id
        // empty.
        material_ = owner ? owner->GetID() : 0;
    }
    return QZ_OK;
}

QZERROR QzSprite3D::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

QZERROR QzSprite3D::Load(QzStateChunk* chunk) { return ReadChunk(chunk, true); }
