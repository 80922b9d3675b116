// Basic types of the engine interface: identifiers, class ids, result codes
// and the forward declarations every engine header shares.
#pragma once

#include <cstdint>

// Object identifier issued by the object manager; 0 is no object.
using QZ_ID = std::uint32_t;
// Class identifier, the key of the class table (0 to 127).
using QZ_CLASSID = std::int32_t;
// Result of engine functions: 0 for success, a negative code for a failure.
using QZERROR = std::int32_t;

// A screen position, in pixels of the render window.
struct QzPOINT {
    std::int32_t x;
    std::int32_t y;
};

// Two-word identifier of managers, parameter types, operations and
// prototypes. Stored in files as two little-endian 32-bit words.
struct QzGUID {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
    constexpr QzGUID() = default;
    constexpr QzGUID(std::uint32_t a, std::uint32_t b) : d1(a), d2(b) {}
    constexpr bool operator==(const QzGUID& o) const { return d1 == o.d1 && d2 == o.d2; }
    constexpr bool operator!=(const QzGUID& o) const { return !(*this == o); }
    constexpr bool IsNull() const { return d1 == 0 && d2 == 0; }
};

// Class identifiers of the built-in classes.
enum : QZ_CLASSID {
    QZCID_ROOT = 0,
    QZCID_OBJECT = 1,
    QZCID_PARAMETERIN = 2,
    QZCID_PARAMETEROUT = 3,
    QZCID_PARAMETEROPERATION = 4,
    QZCID_STATEOBJECT = 5,
    QZCID_BEHAVIORLINK = 6,
    QZCID_BEHAVIORPROTOTYPE = 7,
    QZCID_BEHAVIOR = 8,
    QZCID_BEHAVIORIO = 9,
    QZCID_SCENE = 10,
    QZCID_UNUSED11 = 11,
    QZCID_RENDERCONTEXT = 12,
    QZCID_KINEMATICCHAIN = 13,
    QZCID_2DCURVE = 14,
    QZCID_OBJECTANIMATION = 15,
    QZCID_ANIMATION = 16,
    QZCID_IKANIMATION = 17,
    QZCID_KEYEDANIMATION = 18,
    QZCID_BEOBJECT = 19,
    QZCID_SYNCHROOBJECT = 20,
    QZCID_LEVEL = 21,
    QZCID_PLACE = 22,
    QZCID_GROUP = 23,
    QZCID_SOUND = 24,
    QZCID_WAVESOUND = 25,
    QZCID_MIDISOUND = 26,
    QZCID_2DENTITY = 27,
    QZCID_SPRITE = 28,
    QZCID_SPRITETEXT = 29,
    QZCID_MATERIAL = 30,
    QZCID_TEXTURE = 31,
    QZCID_MESH = 32,
    QZCID_3DENTITY = 33,
    QZCID_CAMERA = 34,
    QZCID_TARGETCAMERA = 35,
    QZCID_CURVEPOINT = 36,
    QZCID_SPRITE3D = 37,
    QZCID_LIGHT = 38,
    QZCID_TARGETLIGHT = 39,
    QZCID_CHARACTER = 40,
    QZCID_3DOBJECT = 41,
    QZCID_BODYPART = 42,
    QZCID_CURVE = 43,
    QZCID_2DCURVEPOINT = 44,
    QZCID_PARAMETERLOCAL = 45,
    QZCID_OBJECTDECLARATION = 46,
    QZCID_SCENEOBJECTDESC = 47,
    QZCID_INTERFACEOBJECTMANAGER = 48,
    QZCID_CRITICALSECTION = 49,
    QZCID_GRID = 50,
    QZCID_LAYER = 51,
    QZCID_DATAARRAY = 52,
    QZCID_PATCHMESH = 53,
    QZCID_LASTBUILTIN = 53,
    QZCID_TABLESIZE = 128,
};

class QzObject;
class QzObjectManager;
class QzObjectArray;
class QzVirtualArray;
class QzStateChunk;
class QzFile;
class QzScene;
class QzLevel;
class QzBeObject;
class QzBehavior;
class QzBaseManager;
class QzAttributeManager;
class QzBehaviorManager;
class QzCollisionManager;
class QzFloorManager;
class QzGridManager;
class QzInputManager;
class QzMessageManager;
class QzParameterManager;
class QzRenderManager;
class QzRenderContext;
class QzSoundManager;
class QzTimeManager;
class QzDebugContext;
class Qz3dEntity;
class QzCharacter;
class QzTexture;
class QzLight;
class QzMaterial;
class QzMesh;
class QzSprite;
struct QzCopyContext;
