// Shared by the built-in operation functions: the GUIDs of the parameter
// types their rows name, the read-only input defaults, input readers and
// output writers, and the calls into the scene-object classes and services
// the object rows query.
#pragma once

#include <cstdint>
#include <cstring>

#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyColor.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "core/QzSceneServices.h"

class QzObjectArray;

namespace qzop {

// The scene layer, which answers the rows on scene objects and render
// contexts.
inline QzSceneServices& Scene() { return QzGetSceneServices(); }

// Built-in parameter types named by the rows.
inline constexpr QzGUID T_NULL{0x1CB10760, 0x419F50C5};
inline constexpr QzGUID T_FLOAT{0x47884C3F, 0x432C2C20};
inline constexpr QzGUID T_INTEGER{0x5A5716FD, 0x44E276D7};
inline constexpr QzGUID T_BOOLEAN{0x1AD52A8E, 0x5E741920};
inline constexpr QzGUID T_STRING{0x6BD010E2, 0x115617EA};
inline constexpr QzGUID T_VECTOR{0x48824EAE, 0x2FE47960};
inline constexpr QzGUID T_VECTOR2D{0x4EFCB34A, 0x6079E42F};
inline constexpr QzGUID T_MATRIX{0x643F046E, 0x65211B71};
inline constexpr QzGUID T_COLOR{0x57D42FEE, 0x7CBB3B91};
inline constexpr QzGUID T_OBJECTID{0x71653557, 0x2D1B2E97};
inline constexpr QzGUID T_BOX{0x668649C8, 0x283E2EE1};
inline constexpr QzGUID T_OBJECT{0x30EC20AB, 0x6DF6517D};
inline constexpr QzGUID T_BEOBJECT{0x71D80779, 0x402F42F3};
inline constexpr QzGUID T_MESH{0x24535345, 0x65D15229};
inline constexpr QzGUID T_MATERIAL{0x55AB12CD, 0x22AE6A8B};
inline constexpr QzGUID T_TEXTURE{0x155B2870, 0x183679F8};
inline constexpr QzGUID T_SPRITE{0x577E2EA8, 0x5B901969};
inline constexpr QzGUID T_3DENTITY{0x5B8A05D5, 0x31EA28D4};
inline constexpr QzGUID T_CURVEPOINT{0x5CC5194F, 0x72342879};
inline constexpr QzGUID T_LIGHT{0x4B6D412F, 0x5D1E1416};
inline constexpr QzGUID T_TARGETLIGHT{0x4E5F22FC, 0x194709D4};
inline constexpr QzGUID T_CAMERA{0x3CF24D6F, 0x216204F9};
inline constexpr QzGUID T_TARGETCAMERA{0x11D87565, 0x5D0B7989};
inline constexpr QzGUID T_BODYPART{0x4BA1010E, 0x7ABD6D02};
inline constexpr QzGUID T_CHARACTER{0x35985C64, 0x51AF1372};
inline constexpr QzGUID T_CURVE{0x1072130B, 0x1F9572BA};
inline constexpr QzGUID T_CURVE2D{0x20AD345D, 0x1AFB25B1};
inline constexpr QzGUID T_GROUP{0x5C0F151B, 0x6F0547FD};
inline constexpr QzGUID T_2DENTITY{0x181671E3, 0x1BDC1503};
inline constexpr QzGUID T_TEXTSPRITE{0x5C2E69E3, 0xFE156F09};
inline constexpr QzGUID T_WAVESOUND{0x4BF74E5E, 0x45F409EF};
inline constexpr QzGUID T_OBJECTANIMATION{0x43476550, 0x11E52C0E};
inline constexpr QzGUID T_ANIMATION{0x5BFA474D, 0x19E60236};
inline constexpr QzGUID T_OBJECTARRAY{0x71DF7142, 0xC437133A};
inline constexpr QzGUID T_SCRIPT{0x7EA4176D, 0x1B405D30};
inline constexpr QzGUID T_ARRAY{0x024D52F1, 0x678223B2};

// Values are copied as the parameters hold them.
static_assert(sizeof(WyVector) == 12 && sizeof(Wy2DVector) == 8 && sizeof(WyColor) == 16);
static_assert(sizeof(WyBbox) == 24 && sizeof(WyMatrix) == 64);

// The read-only defaults used for inputs without a source.
inline constexpr WyBbox kEmptyBox{WyVector(-1000000.0f, -1000000.0f, -1000000.0f),
                                  WyVector(1000000.0f, 1000000.0f, 1000000.0f)};
// The identity: a zero matrix would turn "Division" and "Inverse" of an
// unlinked input into a singular inversion.
inline const WyMatrix kDefaultMatrix{};

// Float to Integer by truncation toward zero; NaN gives 0 and values past
// the 32-bit range saturate, so no conversion can trap.
std::int32_t Trunc(double value);

// Raw value address of an input's source, null without a source.
inline const void* Raw(QzParameterIn* in) { return in->GetReadDataPtr(); }

inline float F(QzParameterIn* in) {
    const void* p = Raw(in);
    float v = 0.0f;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}
inline std::int32_t I(QzParameterIn* in) {
    const void* p = Raw(in);
    std::int32_t v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}
// A Boolean is tested on its lowest byte.
inline std::uint8_t B(QzParameterIn* in) {
    const void* p = Raw(in);
    return p ? *static_cast<const std::uint8_t*>(p) : 0;
}
// A value copied whole; without a source the default stays.
template <typename T>
T Val(QzParameterIn* in, const T& def = T{}) {
    T v = def;
    const void* p = Raw(in);
    if (p) std::memcpy(static_cast<void*>(&v), p, sizeof v);
    return v;
}
inline WyVector Vec(QzParameterIn* in) { return Val<WyVector>(in, WyVector(0, 0, 0)); }
inline Wy2DVector Vec2(QzParameterIn* in) { return Val<Wy2DVector>(in, Wy2DVector(0, 0)); }
inline WyMatrix Mat(QzParameterIn* in) { return Val<WyMatrix>(in, kDefaultMatrix); }
inline WyColor Col(QzParameterIn* in) { return Val<WyColor>(in, WyColor{}); }
inline WyBbox Box(QzParameterIn* in) { return Val<WyBbox>(in, kEmptyBox); }

// The text of a String input, bounded by its source's data size; the
// empty text without a source. `size` receives the source's data size.
const char* Text(QzParameterIn* in, std::size_t* length, int* size = nullptr);

// The object an input names; null for id 0 or an id naming no object.
QzObject* Obj(QzParameterIn* in);
// The same, null also when the object's class is not `cid` or derived
// from it: a row never calls a class's operations on another class.
QzObject* Obj(QzParameterIn* in, QZ_CLASSID cid);
// The object array an Object Array input points to, null without one.
QzObjectArray* Array(QzParameterIn* in);
// The object array the output's value points to.
QzObjectArray* OutArray(QzParameterOut* out);

// Writes in place; nothing when the output gives no write buffer.
template <typename T>
void Put(QzParameterOut* out, const T& value) {
    void* p = out->GetWriteDataPtr();
    if (p) std::memcpy(p, &value, sizeof value);
}
// Writes through SetValue (pushes at once), keeping the value's size.
template <typename T>
void Set(QzParameterOut* out, const T& value) {
    T copy = value;
    if (out->GetWriteDataPtr()) out->SetValue(&copy, 0);
}
inline void PutId(QzParameterOut* out, QzObject* object) { Put<QZ_ID>(out, object ? object->GetID() : 0); }
inline void PutF(QzParameterOut* out, double v) { Put<float>(out, static_cast<float>(v)); }
inline void PutI(QzParameterOut* out, std::int32_t v) { Put<std::int32_t>(out, v); }

// The runtime's generator (0 to 32767) and the push of the first input's
// source that every "Random" row makes after writing.
int Rand();
inline void Redraw(QzParameterIn* first) { first->DataChanged(); }

// Registration tables of each family: every row with its function.
struct Row {
    QzGUID op;
    QzGUID result;
    QzGUID first;
    QzGUID second;
    QzOperationFunction fn;
};

}  // namespace qzop
