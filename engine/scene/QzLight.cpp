// Lights: an entity over a render-engine light whose description holds
// every light property.
#include "Qz2/QzLight.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyColor.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/Qz3dEntityRender.h"

namespace {

// Gives scene entities their light properties without keeping a copy of them here: the render
// light's description is the only store. Getters fetch that description through ReadDesc and pick
// a field, while setters fetch it, change a part and send the whole back through WriteDesc. The
// save methods write the same description as a run of words in a chunk, and ReadDescPart takes
// them back in the same order. The two kernel queries at the end go through the ordinary getters.
constexpr std::uint32_t kRenderClassLight = 0x10201;
// Colour bytes are scaled by this float, not divided by 255.
constexpr float kByteToUnit = 0.003921569f;

QzObject* NewLight() { return CreateQzLight(nullptr); }
// The constructor of the single static instance registers NewLight during static initialization,
// so lights can be made from their class id; such lights start with a null name.
struct LightFactory {
    LightFactory() { QzRegisterObjectFactory(QZCID_LIGHT, &NewLight); }
} lightFactory;

// Null and objects of other classes both give null, so callers need only one test before using the
// light.
QzLight* AsLight(QzObject* o) { return (o && QzIsChildClassOf(o, QZCID_LIGHT)) ? static_cast<QzLight*>(o) : nullptr; }

WyObject* NewRenderLight(const char* name) {
    return static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, kRenderClassLight, name));
}

// The order is the stored format: ReadDescPart reads these fourteen values by position, with
// FallOff before HotSpot. Change both functions together, or later fields take each other's
// values.
void WriteDescWords(QzStateChunk* c, const WyLightDesc& d) {
    c->WriteIdentifier(QZLIGHT_CHUNK_DESC);
    c->WriteInt(d.Type);
    c->WriteFloat(d.Color.r);
    c->WriteFloat(d.Color.g);
    c->WriteFloat(d.Color.b);
    c->WriteFloat(d.Color.a);
    c->WriteInt(d.Active);
    c->WriteInt(d.Specular);
    c->WriteFloat(d.Attenuation0);
    c->WriteFloat(d.Attenuation1);
    c->WriteFloat(d.Attenuation2);
    c->WriteFloat(d.Range);
    c->WriteFloat(d.FallOff);
    c->WriteFloat(d.HotSpot);
    c->WriteFloat(d.FallOffShape);
}

}  // namespace

QzLight* CreateQzLight(const char* name) { return new (std::nothrow) QzLight(name); }

// The entity wraps a render light instead of a plain moveable; a light is a
// moveable to the render engine, so every entity operation applies to it.
QzLight::QzLight(const char* name) : Qz3dEntity(name, NewRenderLight(name)) {}

QzLight::~QzLight() = default;

// Clears the description first, because the getters and save methods ignore the result: without a
// render light they work with the values of an empty WyLightDesc.
bool QzLight::ReadDesc(WyLightDesc* desc) {
    *desc = WyLightDesc{};
    WyObject* light = GetWyLight();
    return light && QzRenderCall(&Wy3DFunctionTable::WyLight_GetLightDesc, light, desc);
}

void QzLight::WriteDesc(WyLightDesc* desc) {
    WyObject* light = GetWyLight();
    if (light) QzRenderCall(&Wy3DFunctionTable::WyLight_SetLightDesc, light, desc);
}

// A setter must read first because WriteDesc sends every field: SetRange(50.0f) changes Range and
// returns the others as they were read. If the read fails it writes nothing, so defaults never
// overwrite a light.
#define QZ_LIGHT_WORD(Setter, Getter, Type, field) \
    void QzLight::Setter(Type value) {             \
        WyLightDesc d;                             \
        if (!ReadDesc(&d)) return;                 \
        d.field = value;                           \
        WriteDesc(&d);                             \
    }                                              \
    Type QzLight::Getter() {                       \
        WyLightDesc d;                             \
        ReadDesc(&d);                              \
        return static_cast<Type>(d.field);         \
    }

QZ_LIGHT_WORD(SetType, GetType, WYLIGHT_TYPE, Type)
QZ_LIGHT_WORD(SetConstantAttenuation, GetConstantAttenuation, float, Attenuation0)
QZ_LIGHT_WORD(SetLinearAttenuation, GetLinearAttenuation, float, Attenuation1)
QZ_LIGHT_WORD(SetQuadraticAttenuation, GetQuadraticAttenuation, float, Attenuation2)
QZ_LIGHT_WORD(SetRange, GetRange, float, Range)
QZ_LIGHT_WORD(SetHotSpot, GetHotSpot, float, HotSpot)
QZ_LIGHT_WORD(SetFallOff, GetFallOff, float, FallOff)
QZ_LIGHT_WORD(SetFallOffShape, GetFallOffShape, float, FallOffShape)
QZ_LIGHT_WORD(Active, GetActivity, int, Active)
QZ_LIGHT_WORD(SetSpecularFlag, GetSpecularFlag, int, Specular)

#undef QZ_LIGHT_WORD

void QzLight::SetColor(float r, float g, float b) {
    WyLightDesc d;
    if (!ReadDesc(&d)) return;
    // Alpha becomes 0 whatever it was before; only ReadDescPart can bring in another value from a
    // chunk.
    d.Color = WyColor(r, g, b, 0.0f);
    WriteDesc(&d);
}

// Nothing is clamped: 128 becomes about 0.502, and 510 would become about 2.0.
void QzLight::SetColor(int r, int g, int b) {
    SetColor(static_cast<float>(r) * kByteToUnit, static_cast<float>(g) * kByteToUnit,
             static_cast<float>(b) * kByteToUnit);
}

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the top byte is dropped:
// 0x80FF4020 gives 255, 64, 32. The casts to int select the integer overload; unsigned arguments
// would be ambiguous between int and float.
void QzLight::SetColor(std::uint32_t color) {
    SetColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
             static_cast<int>(color & 0xFF));
}

std::uint32_t QzLight::GetColor() {
    WyLightDesc d;
    ReadDesc(&d);
    return RGBAFTOCOLOR(d.Color.r, d.Color.g, d.Color.b, d.Color.a);
}

// As an entity: a light refers to nothing more.
static const bool kLightDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzLight), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzLight::Notify(int kind, QZ_ID id, int arg) { return Qz3dEntity::Notify(kind, id, arg); }

QZERROR QzLight::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzLight::CreateCopy(char* name, QzObject** out) {
    // The maker passed here creates a QzLight, which the static_cast further down relies on.
    if (QZERROR r = PrepareCopyTarget(out, QZCID_LIGHT, [&] { return CreateQzLight(name); }); r != QZ_OK) return r;
    const QZERROR r = Qz3dEntity::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    // Copied into the copy's own render light, so that it gets every light
    // property; the copy already exists, so the result does not matter.
    WyObject* copyLight = static_cast<QzLight*>(*out)->GetWyLight();
    // Skipped when either light has no render object; the copy still counts as made.
    if (GetWyLight() && copyLight) QzCreateWyCopy(name, GetWyLight(), &copyLight);
    return QZ_OK;
}

QzStateChunk* QzLight::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_LIGHT, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    // Here the description is written only when its flag is set, whereas Save writes it every
    // time.
    if (flags & QZLIGHT_CHUNK_DESC) {
        WyLightDesc d;
        ReadDesc(&d);
        WriteDescWords(c, d);
    }
    // Closing depends on the object's own class id, since a derived class may still add its part
    // to the chunk after this returns.
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzLight::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_LIGHT, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    WyLightDesc d;
    ReadDesc(&d);
    WriteDescWords(c, d);
    c->CloseIfExactClass(GetClassID());
    return c;
}

void QzLight::ReadDescPart(QzStateChunk* c) {
    // A chunk without a description leaves the light as it is.
    if (!c->SeekIdentifier(QZLIGHT_CHUNK_DESC)) return;
    WyLightDesc d;
    // The words are read even without a render light, which moves the chunk past them; only the
    // final write is skipped.
    const bool haveLight = ReadDesc(&d);
    d.Type = c->ReadInt();
    d.Color.r = c->ReadFloat();
    d.Color.g = c->ReadFloat();
    d.Color.b = c->ReadFloat();
    d.Color.a = c->ReadFloat();
    d.Active = c->ReadInt();
    d.Specular = c->ReadInt();
    d.Attenuation0 = c->ReadFloat();
    d.Attenuation1 = c->ReadFloat();
    d.Attenuation2 = c->ReadFloat();
    d.Range = c->ReadFloat();
    d.FallOff = c->ReadFloat();
    d.HotSpot = c->ReadFloat();
    d.FallOffShape = c->ReadFloat();
    if (haveLight) WriteDesc(&d);
}

QZERROR QzLight::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    // The entity part is read before the light's own, here and in Load, matching the order in
    // which they were saved.
    Qz3dEntity::ReadState(chunk);
    ReadDescPart(chunk);
    return QZ_OK;
}

QZERROR QzLight::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    ReadDescPart(chunk);
    return QZ_OK;
}

// ---- what the kernel asks of lights ----

float QzSceneSubsystem::LightGetRange(QzObject* light) {
    QzLight* l = AsLight(light);
    return l ? l->GetRange() : 0.0f;
}
std::uint32_t QzSceneSubsystem::LightGetColor(QzObject* light) {
    QzLight* l = AsLight(light);
    return l ? l->GetColor() : 0;
}
