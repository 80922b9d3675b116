// Rows on objects other than 3D entities, object arrays, strings, the
// mouse, the screen and picking; and the input readers the families share.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "behavior/QzOperationsFunctions.h"
#include "behavior/QzOperationsPrivate.h"
#include "core/QzServiceManagers.h"
#include "sys/crtrand.h"
#include "win/winuser.h"

namespace qzop {

// The Float and Integer random results both draw from this one generator, so each draw advances
// the sequence that the other sees.
int Rand() { return crt_rand(); }

// Gives access to an input's text without copying it: the pointer leads into the source's own
// value. The text may lack a terminating zero, so callers must go by *length. *size receives the
// full data size, which can be larger than the text, and may be left out by passing null; length
// may not.
const char* Text(QzParameterIn* in, std::size_t* length, int* size) {
    const void* p = Raw(in);
    QzParameterOut* src = p ? in->GetRealSource() : nullptr;
    int n = src ? src->GetDataSize() : 0;
    // A missing source and an empty value look the same to the caller: an empty text, with length
    // and size both 0.
    if (!p || n <= 0) {
        *length = 0;
        if (size) *size = 0;
        return "";
    }
    // The search for the zero is bounded by the data size, so four bytes holding abcd with no zero
    // give a length of 4 and nothing beyond them is read.
    const char* text = static_cast<const char*>(p);
    *length = strnlen(text, static_cast<std::size_t>(n));
    if (size) *size = n;
    return text;
}

// An object parameter holds an id, not a pointer, and the object is looked up on each call. Id 0
// means no object and gives null.
QzObject* Obj(QzParameterIn* in) {
    QZ_ID id = static_cast<QZ_ID>(I(in));
    return id ? QzGetObject(id) : nullptr;
}

// Adds a class filter: an object of the class or of one derived from it passes, anything else
// becomes null. The static_casts in the functions below depend on this check.
QzObject* Obj(QzParameterIn* in, QZ_CLASSID cid) {
    QzObject* o = Obj(in);
    return (o && QzIsChildClassOf(o, cid)) ? o : nullptr;
}

// The parameter's value is itself a pointer to the array, so what is copied out here is the
// pointer, not the elements. Changes made through it reach the array the source refers to. Without
// a source the result is null.
QzObjectArray* Array(QzParameterIn* in) {
    const void* p = Raw(in);
    QzObjectArray* array = nullptr;
    if (p) std::memcpy(&array, p, sizeof array);
    return array;
}

// Output arrays work the same way: the parameter already holds a pointer to an array, and the
// functions below fill that array in place without replacing the pointer.
QzObjectArray* OutArray(QzParameterOut* out) {
    void* p = out->GetWriteDataPtr();
    QzObjectArray* array = nullptr;
    if (p) std::memcpy(&array, p, sizeof array);
    return array;
}

namespace {

// Tests for a substring with case respected: Walk is found in FastWalk, but walk is not. An empty
// part is found in any name, while an object without a name never matches.
bool Contains(const char* name, std::string_view part) {
    return name && std::string_view(name).find(part) != std::string_view::npos;
}
// Texts are stored with their terminating zero.
void PutText(QzParameterOut* out, const char* text, std::size_t length) {
    // An output without a buffer to write to is left alone.
    if (!out->GetWriteDataPtr()) return;
    // The buffer starts as zeros and is one byte longer than the text, so the last byte is the
    // terminator: a text of 3 characters is stored as 4 bytes.
    std::vector<char> buffer(length + 1, '\0');
    std::memcpy(buffer.data(), text, length);
    out->SetValue(buffer.data(), static_cast<int>(length + 1));
}

}  // namespace

// 2D entities.
void FloatEntity2dDistance(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Obj(a, QZCID_2DENTITY);
    QzObject* f = Obj(b, QZCID_2DENTITY);
    // If either object is missing or of another class the output keeps its value. Most object
    // functions below follow this rule; those that write 0 or a null object instead are noted
    // where they occur.
    if (!e || !f) return;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Scene().Entity2dGetPosition(e, &x1, &y1);
    Scene().Entity2dGetPosition(f, &x2, &y2);
    // Squares and sum in 32-bit integers, wrapping as the integer rows do.
    std::uint32_t dx = static_cast<std::uint32_t>(x1) - static_cast<std::uint32_t>(x2);
    // The differences are unsigned so that wrapping is well defined. For the points (0, 0) and (3,
    // 4) the sum is 9 + 16 = 25 and the distance 5.
    std::uint32_t dy = static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y2);
    std::int32_t sum = static_cast<std::int32_t>(dx * dx + dy * dy);
    PutF(o, std::sqrt(static_cast<double>(sum)));
}
void IntEntity2dWidth(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Obj(a, QZCID_2DENTITY);
    // The size comes back through two pointers, so both variables are needed even though only one
    // is written out.
    int w = 0, h = 0;
    if (!e) return;
    Scene().Entity2dGetSize(e, &w, &h);
    PutI(o, w);
}
void IntEntity2dHeight(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Obj(a, QZCID_2DENTITY);
    int w = 0, h = 0;
    if (!e) return;
    Scene().Entity2dGetSize(e, &w, &h);
    PutI(o, h);
}
void BoolEntity2dVisible(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Obj(a, QZCID_2DENTITY);
    // A missing entity does not count as invisible: 0 is written only for an entity that exists
    // and is hidden.
    if (e) PutI(o, Scene().Entity2dIsVisible(e) ? 1 : 0);
}
void Vec2Entity2dPosition(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Obj(a, QZCID_2DENTITY);
    int x = 0, y = 0;
    if (!e) return;
    Scene().Entity2dGetPosition(e, &x, &y);
    // Positions are integers in the scene and are converted here because the 2D vector holds
    // floats.
    Put(o, Wy2DVector(static_cast<float>(x), static_cast<float>(y)));
}
void Vec2Entity2dSize(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Obj(a, QZCID_2DENTITY);
    int w = 0, h = 0;
    if (!e) return;
    Scene().Entity2dGetSize(e, &w, &h);
    Put(o, Wy2DVector(static_cast<float>(w), static_cast<float>(h)));
}

// Curves, lights, cameras, materials, meshes, animations, sounds, textures
// and sprites.
void FloatCurveLength(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* c = Obj(a, QZCID_CURVE);
    if (c) PutF(o, Scene().CurveGetLength(c));
}
void FloatCurve2dLength(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* c = Obj(a, QZCID_2DCURVE);
    if (c) PutF(o, Scene().Curve2dGetLength(c));
}
void FloatCurve2dY(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* c = Obj(a, QZCID_2DCURVE);
    if (c) PutF(o, Scene().Curve2dGetY(c, F(b)));
}
// The Float is the first input and the curve the second, the reverse of the curve functions above.
void VecCurvePosition(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* c = Obj(b, QZCID_CURVE);
    // The scene writes straight into the output's buffer, so the buffer must exist before the
    // call; the 2D version, the material colours and the mesh box do the same.
    auto* r = static_cast<WyVector*>(o->GetWriteDataPtr());
    if (c && r) Scene().CurveGetPos(c, F(a), r, nullptr);
}
void Vec2Curve2dPosition(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* c = Obj(b, QZCID_2DCURVE);
    auto* r = static_cast<Wy2DVector*>(o->GetWriteDataPtr());
    if (c && r) Scene().Curve2dGetPos(c, F(a), r);
}
void ObjCurvePoint(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* c = Obj(a, QZCID_CURVE);
    // A null control point leaves the output unchanged, just as a missing curve does.
    QzObject* p = c ? Scene().CurveGetControlPoint(c, I(b)) : nullptr;
    if (p) PutId(o, p);
}
void FloatLightRange(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* l = Obj(a, QZCID_LIGHT);
    if (l) PutF(o, Scene().LightGetRange(l));
}
void ColLight(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* l = Obj(a, QZCID_LIGHT);
    if (!l) return;
    // The colour arrives packed in 32 bits with alpha in the top byte, then red, green and blue.
    // 0xFF8000FF unpacks to alpha 1, red 128 / 255 or about 0.502, green 0 and blue 1.
    std::uint32_t c = Scene().LightGetColor(l);
    // This is 1 / 255, which maps a byte of 0 to 255 onto 0 to 1.
    const float k = 0.003921569f;
    WyColor r;
    r.r = static_cast<float>((c >> 16) & 0xFF) * k;
    r.g = static_cast<float>((c >> 8) & 0xFF) * k;
    r.b = static_cast<float>(c & 0xFF) * k;
    r.a = static_cast<float>((c >> 24) & 0xFF) * k;
    Put(o, r);
}
void FloatCameraFov(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* c = Obj(a, QZCID_CAMERA);
    if (c) PutF(o, Scene().CameraGetFov(c));
}
void ObjCameraTarget(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // The filter asks for the target camera class, so a camera of another kind gives null and
    // leaves the output alone, as does a target camera with no target set.
    QzObject* c = Obj(a, QZCID_TARGETCAMERA);
    QzObject* t = c ? Scene().TargetCameraGetTarget(c) : nullptr;
    if (t) PutId(o, t);
}
void ObjLightTarget(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* l = Obj(a, QZCID_TARGETLIGHT);
    QzObject* t = l ? Scene().TargetLightGetTarget(l) : nullptr;
    if (t) PutId(o, t);
}
namespace {
// Holds the checks shared by the four colour functions below; the member function pointer selects
// which colour is fetched. A new material colour needs only another one-line caller.
void MaterialColor(QzParameterOut* o, QzParameterIn* a, void (QzSceneServices::*fn)(QzObject*, WyColor*)) {
    QzObject* m = Obj(a, QZCID_MATERIAL);
    auto* r = static_cast<WyColor*>(o->GetWriteDataPtr());
    if (m && r) (Scene().*fn)(m, r);
}
}  // namespace
void ColMaterialDiffuse(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    MaterialColor(o, a, &QzSceneServices::MaterialGetDiffuse);
}
void ColMaterialAmbient(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    MaterialColor(o, a, &QzSceneServices::MaterialGetAmbient);
}
void ColMaterialSpecular(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    MaterialColor(o, a, &QzSceneServices::MaterialGetSpecular);
}
void ColMaterialEmissive(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    MaterialColor(o, a, &QzSceneServices::MaterialGetEmissive);
}
void BoxMesh(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* m = Obj(a, QZCID_MESH);
    auto* r = static_cast<WyBbox*>(o->GetWriteDataPtr());
    if (m && r) Scene().MeshGetLocalBox(m, r);
}
void ArrayMeshMaterials(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* m = Obj(a, QZCID_MESH);
    // The list is written into the array the output already refers to. This function does not
    // clear it first, unlike the character lists below.
    QzObjectArray* array = OutArray(o);
    if (m && array) Scene().MeshComputeMaterialList(m, array);
}
void FloatAnimationLength(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* an = Obj(a, QZCID_ANIMATION);
    if (an) PutF(o, Scene().AnimationGetLength(an));
}
void FloatWavePitch(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* s = Obj(a, QZCID_WAVESOUND);
    // Sounds are reached through the service managers, not through Scene() as the other objects
    // here are.
    if (s) PutF(o, QzGetServiceManagers().WaveSoundGetPitch(s));
}
void FloatWaveVolume(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* s = Obj(a, QZCID_WAVESOUND);
    if (s) PutF(o, QzGetServiceManagers().WaveSoundGetGain(s));
}
void IntTextureWidth(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* t = Obj(a, QZCID_TEXTURE);
    if (t) PutI(o, Scene().TextureGetWidth(t));
}
void IntTextureHeight(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* t = Obj(a, QZCID_TEXTURE);
    if (t) PutI(o, Scene().TextureGetHeight(t));
}
void IntTextureSlots(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* t = Obj(a, QZCID_TEXTURE);
    if (t) PutI(o, Scene().TextureGetSlotCount(t));
}
void IntSpriteSlots(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* s = Obj(a, QZCID_SPRITE);
    if (s) PutI(o, Scene().SpriteGetSlotCount(s));
}

// Characters and body parts.
void ObjCharacterRoot(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* c = Obj(a, QZCID_CHARACTER);
    QzObject* r = c ? Scene().CharacterGetRootBodyPart(c) : nullptr;
    if (r) PutId(o, r);
}
void ArrayCharacterBodyParts(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* c = Obj(a, QZCID_CHARACTER);
    QzObjectArray* array = OutArray(o);
    // Both checks come before Clear, so a missing character leaves the old contents of the array
    // in place.
    if (!c || !array) return;
    // The array is reused between calls, so without this the new parts would be appended to those
    // of the last call.
    array->Clear();
    int n = Scene().CharacterGetBodyPartCount(c);
    // Null parts are skipped, so the array can end up with fewer than n elements and its positions
    // need not match the character's indices.
    for (int i = 0; i < n; ++i)
        if (QzObject* p = Scene().CharacterGetBodyPart(c, i)) array->InsertRear(p);
}
void ArrayCharacterAnimations(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* c = Obj(a, QZCID_CHARACTER);
    QzObjectArray* array = OutArray(o);
    if (!c || !array) return;
    // Cleared after the checks and refilled in index order, as for the body parts.
    array->Clear();
    int n = Scene().CharacterGetAnimationCount(c);
    for (int i = 0; i < n; ++i)
        if (QzObject* p = Scene().CharacterGetAnimation(c, i)) array->InsertRear(p);
}
// Finds the first animation, in index order, whose name contains the given text, so the order
// decides between several matches. With no match the output keeps its value.
void ObjCharacterAnimation(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* c = Obj(a, QZCID_CHARACTER);
    if (!c) return;
    std::size_t len = 0;
    // A missing text source is not an error here: it reads as an empty text, which matches the
    // first animation that has a name.
    const char* text = Text(b, &len);
    int n = Scene().CharacterGetAnimationCount(c);
    for (int i = 0; i < n; ++i) {
        QzObject* an = Scene().CharacterGetAnimation(c, i);
        if (an && Contains(an->GetName(), std::string_view(text, len))) {
            PutId(o, an);
            return;
        }
    }
}
void ObjCharacterBodyPart(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* c = Obj(a, QZCID_CHARACTER);
    // Unlike the animation search, this one stops when the text has no source. A source holding an
    // empty text still goes on and matches the first named part.
    if (!c || !Raw(b)) return;
    std::size_t len = 0;
    const char* text = Text(b, &len);
    int n = Scene().CharacterGetBodyPartCount(c);
    for (int i = 0; i < n; ++i) {
        QzObject* p = Scene().CharacterGetBodyPart(c, i);
        if (p && Contains(p->GetName(), std::string_view(text, len))) {
            PutId(o, p);
            return;
        }
    }
}
void BoolBodyPartOf(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // The class filter is left out on purpose of the result: a missing object leaves the output
    // unchanged, while an existing object of the wrong class is answered with 0.
    QzObject* p = Obj(a);
    QzObject* c = Obj(b);
    if (!p || !c) return;
    // The class ids are compared for equality, so objects of derived classes do not count. They
    // are tested ahead of the scene call, which therefore sees only real body parts.
    bool of =
        p->GetClassID() == QZCID_BODYPART && c->GetClassID() == QZCID_CHARACTER && Scene().BodyPartGetCharacter(p) == c;
    PutI(o, of ? 1 : 0);
}

// Behavioral objects, groups and arrays.
void IntScriptCount(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* b = Obj(a, QZCID_BEOBJECT);
    // The cast is valid because Obj has already checked the class.
    if (b) PutI(o, static_cast<QzBeObject*>(b)->GetScriptCount());
}
void ObjScriptByIndex(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* be = Obj(a, QZCID_BEOBJECT);
    if (!be) return;
    QzBehavior* s = static_cast<QzBeObject*>(be)->GetScript(I(b));
    if (s) PutId(o, s);
}
// Works like the animation search: the first script whose name contains the text wins, an absent
// text matches the first named script, and no match leaves the output unchanged.
void ObjScriptByName(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* be = Obj(a, QZCID_BEOBJECT);
    if (!be) return;
    auto* object = static_cast<QzBeObject*>(be);
    std::size_t len = 0;
    const char* text = Text(b, &len);
    int n = object->GetScriptCount();
    for (int i = 0; i < n; ++i) {
        QzBehavior* s = object->GetScript(i);
        if (s && Contains(s->GetName(), std::string_view(text, len))) {
            PutId(o, s);
            return;
        }
    }
}
// The target class is taken from the type of the output parameter, so the same function serves
// outputs of different object types. An object that does not fit, or a missing one, is written as
// null; the output does not keep its old value.
void ObjDynamicCast(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* be = Obj(a);
    QZ_CLASSID cid = QzGetParameterManager()->TypeToClassID(o->GetType());
    PutId(o, (be && QzIsChildClassOf(be, cid)) ? be : nullptr);
}
void IntObjectClass(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* x = Obj(a);
    if (x) PutI(o, static_cast<std::int32_t>(x->GetClassID()));
}
void StringObjectName(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* x = Obj(a);
    // An object without a name leaves the output unchanged; no empty text is written.
    if (x && x->GetName()) PutText(o, x->GetName(), std::strlen(x->GetName()));
}
void ObjByName(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    std::size_t len = 0;
    const char* text = Text(a, &len);
    QzObject* x = nullptr;
    if (Raw(a)) {
        // The text is copied into a string because the lookup takes a zero-terminated name and
        // Text does not promise one.
        std::string name(text, len);
        x = QzGetObjectByName(name.c_str(), nullptr);
    }
    // This is written in all cases, so a missing source or a failed lookup resets the output to no
    // object.
    PutId(o, x);
}
void IntGroupCount(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* g = Obj(a, QZCID_GROUP);
    if (g) PutI(o, static_cast<QzGroup*>(g)->GetObjectCount());
}
void ObjGroupElement(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* g = Obj(a, QZCID_GROUP);
    // A missing group and a null element are treated alike: the output keeps its value.
    QzObject* x = g ? static_cast<QzGroup*>(g)->GetObjectA(I(b)) : nullptr;
    if (x) PutId(o, x);
}
void IntDataArrayCount(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* d = Obj(a, QZCID_DATAARRAY);
    if (d) PutI(o, static_cast<QzDataArray*>(d)->GetLineCount());
}
void IntObjectArrayCount(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObjectArray* array = Array(a);
    // A missing array counts as empty and writes 0, whereas the group and data array counts above
    // leave the output alone.
    PutI(o, array ? array->GetCount() : 0);
}
void ObjObjectArrayElement(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObjectArray* array = Array(a);
    std::int32_t index = I(b);
    // Valid positions run from 0 to the count minus 1; anything else, or a missing array, writes a
    // null object.
    QzObject* x = (array && index >= 0 && index < array->GetCount()) ? array->PositionFind(index) : nullptr;
    PutId(o, x);
}
// This changes the array that the first input refers to, besides producing a result, so evaluating
// it has a lasting effect. A missing array or object writes 0 and changes nothing.
void BoolObjectArrayAdd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObjectArray* array = Array(a);
    QzObject* x = Obj(b);
    PutI(o, (array && x) ? (array->AddIfNotHere(x) ? 1 : 0) : 0);
}
// Removes from the input's own array in place, with the same 0 for a missing array or object.
void BoolObjectArrayRemove(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObjectArray* array = Array(a);
    QzObject* x = Obj(b);
    PutI(o, (array && x) ? (array->Remove(x) ? 1 : 0) : 0);
}

// Strings.
void IntStringLength(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // Counts the bytes before the terminating zero, so a stored size of 4 for a text of 3
    // characters gives 3.
    std::size_t len = 0;
    Text(a, &len);
    PutI(o, static_cast<std::int32_t>(len));
}
// The source's whole value is copied, its data size kept; without a source
// the empty text is written.
void StringSetString(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    std::size_t len = 0;
    int size = 0;
    const char* text = Text(a, &len, &size);
    if (!o->GetWriteDataPtr()) return;
    // With no value to copy, an empty text is stored as a single zero byte.
    if (size <= 0) {
        PutText(o, "", 0);
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    // The copy goes by data size and not by text length, so bytes behind the terminating zero are
    // carried over too.
    std::memcpy(buffer.data(), text, static_cast<std::size_t>(size));
    o->SetValue(buffer.data(), size);
}
void StringSetInteger(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // Sixteen bytes are enough: the longest result, -2147483648, takes 11 characters and a zero.
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", I(a));
    PutText(o, text, static_cast<std::size_t>(n));
}
// The result's data size is the sum of the two sources' data sizes.
void StringAdd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::size_t l1 = 0, l2 = 0;
    int s1 = 0, s2 = 0;
    const char* t1 = Text(a, &l1, &s1);
    const char* t2 = Text(b, &l2, &s2);
    if (!o->GetWriteDataPtr()) return;
    std::size_t size = static_cast<std::size_t>(s1) + static_cast<std::size_t>(s2);
    // The sum can be too small to hold both texts and a terminator, for instance 0 when both are
    // missing, so it is raised to the length needed.
    if (size < l1 + l2 + 1) size = l1 + l2 + 1;
    std::vector<char> buffer(size, '\0');
    std::memcpy(buffer.data(), t1, l1);
    // The second text starts over the first one's terminator. For ab and cd, stored in 3 bytes
    // each, the buffer has 6 bytes: abcd and two zeros.
    std::memcpy(buffer.data() + l1, t2, l2);
    o->SetValue(buffer.data(), static_cast<int>(size));
}
// A text sprite without a text leaves the output unchanged.
void StringSpriteText(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* s = Obj(a, QZCID_SPRITETEXT);
    const char* text = s ? Scene().SpriteTextGetText(s) : nullptr;
    if (text) PutText(o, text, std::strlen(text));
}

// Mouse, screen and render contexts.
namespace {
// The screen functions below work on the render context at index 0 only; picking searches through
// all of them.
QzObject* Context0() { return Scene().GetRenderContext(0); }
// Returns false when no position is available. Callers must then not read the point, which they
// leave uninitialised, and they keep the output as it was.
bool Mouse(QzPOINT* pos) { return QzGetServiceManagers().InputGetMousePosition(pos); }
}  // namespace
void IntMouseX(QzParameterOut* o, QzParameterIn*, QzParameterIn*) {
    QzPOINT p;
    if (Mouse(&p)) PutI(o, p.x);
}
void IntMouseY(QzParameterOut* o, QzParameterIn*, QzParameterIn*) {
    QzPOINT p;
    if (Mouse(&p)) PutI(o, p.y);
}
void Vec2Mouse(QzParameterOut* o, QzParameterIn*, QzParameterIn*) {
    QzPOINT p;
    if (Mouse(&p)) Put(o, Wy2DVector(static_cast<float>(p.x), static_cast<float>(p.y)));
}
// Without a render context the output keeps its value.
void Vec2ScreenOrigin(QzParameterOut* o, QzParameterIn*, QzParameterIn*) {
    QzObject* c = Context0();
    if (!c) return;
    RECT r{};
    // This is the window's outer rectangle in screen coordinates, so its corner includes any frame
    // and title bar. If the call fails the output is unchanged.
    if (!GetWindowRect(Scene().RenderContextGetWindowHandle(c), &r)) return;
    Put(o, Wy2DVector(static_cast<float>(r.left), static_cast<float>(r.top)));
}
void IntScreenWidth(QzParameterOut* o, QzParameterIn*, QzParameterIn*) {
    QzObject* c = Context0();
    // Without a render context the size is written as 0, whereas the origin above keeps its old
    // value.
    PutI(o, c ? Scene().RenderContextGetWidth(c) : 0);
}
void IntScreenHeight(QzParameterOut* o, QzParameterIn*, QzParameterIn*) {
    QzObject* c = Context0();
    PutI(o, c ? Scene().RenderContextGetHeight(c) : 0);
}

namespace {
// Takes a point in screen coordinates, finds the window under it, and picks in the render context
// that belongs to that window. The result is 0 when there is no window there or when no context
// owns it.
void Pick(QzParameterOut* o, int x, int y) {
    int n = Scene().RenderContextCount();
    POINT pt{x, y};
    // This call expects screen coordinates, so it has to come before the point is mapped into the
    // window.
    HWND w = WindowFromPoint(pt);
    QzObject* context = nullptr;
    // The loop ends at the first context whose window is the one found; with no window it does not
    // run at all.
    for (int i = 0; i < n && !context && w; ++i) {
        QzObject* c = Scene().GetRenderContext(i);
        if (c && Scene().RenderContextGetWindowHandle(c) == w) context = c;
    }
    // The output is reset before the early return below, so a failed pick does not leave the
    // object of an earlier one.
    PutI(o, 0);
    // A null source window stands for the screen, so this turns the point into client coordinates
    // of w: if the client area starts at (100, 50), the point (130, 70) becomes (30, 20).
    if (w) MapWindowPoints(nullptr, w, &pt, 1);
    if (!context) return;
    QZ_ID entity2d = 0;
    // One call gives two answers: the returned object, and the id of a 2D entity through the last
    // argument.
    QzObject* picked = Scene().RenderContextPick(context, pt.x, pt.y, &entity2d);
    QZ_CLASSID cid = QzGetParameterManager()->TypeToClassID(o->GetType());
    // The output's type decides which answer is used: an output for 2D entities gets the entity's
    // id, any other gets the returned object. An unknown class, 0, counts as any other.
    if (cid && QzIsChildClassOf(cid, QZCID_2DENTITY))
        PutI(o, static_cast<std::int32_t>(entity2d));
    else
        PutId(o, picked);
}
}  // namespace
void ObjPickII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { Pick(o, I(a), I(b)); }
void ObjPickV2(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    Wy2DVector v = Vec2(a);
    // Coordinates lose their fraction toward zero: (12.9, -0.5) picks at (12, 0).
    Pick(o, Trunc(v.x), Trunc(v.y));
}

}  // namespace qzop
