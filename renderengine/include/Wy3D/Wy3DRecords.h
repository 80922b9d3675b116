// Records, class ids and constants exchanged with the OpenGL render engine
// (Wy3D_GLR) through its exported functions.
//
// 64-bit: records that held 32-bit pointers widen them to 64 bits, which
// moves the fields after each pointer: WyDriverDesc (mode and format list
// pointers at 1040 and 1048 instead of 1036 and 1040, the format count at
// 1056, the capability words from 1060), WyFace (material at 24, 32 bytes),
// WyChannelDesc (material at 8, 32 bytes), WySceneDesc (function pointers and
// arguments 8 bytes each), WyIntersectionDesc (object at 0, 48 bytes),
// WyMaterialDesc (texture at 72, two-sided at 80, 120 bytes) and
// WySprite3DDesc (material at 8, 56 bytes), WyTransformData and
// WyDrawPrimitiveData (every pointer 8 bytes). Records without pointers keep
// their sizes. None of these records is stored in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "WyBbox.h"
#include "WyColor.h"
#include "WyImage.h"
#include "WyMatrix.h"
#include "WyVector.h"

struct WyObject;
struct WyMesh;
struct WyMoveable;
struct WyScene;
struct WyDevice;
struct WyMaterial;
struct WyTexture;
class WyArray;

// --- class ids: nested byte masks ------------------------------------------
inline constexpr uint32_t WYCLASS_OBJECT = 0x1;
inline constexpr uint32_t WYCLASS_MESH = 0x101;
inline constexpr uint32_t WYCLASS_MOVEABLE = 0x201;
inline constexpr uint32_t WYCLASS_LIGHT = 0x10201;
inline constexpr uint32_t WYCLASS_SPRITE3D = 0x20201;
inline constexpr uint32_t WYCLASS_TEXTURE = 0x401;
inline constexpr uint32_t WYCLASS_SPRITE = 0x10401;
inline constexpr uint32_t WYCLASS_MATERIAL = 0x801;
inline constexpr uint32_t WYCLASS_DEVICE = 0x1001;
inline constexpr uint32_t WYCLASS_SCENE = 0x2001;
inline constexpr uint32_t WYCLASS_CALLBACK = 0x4001;

// --- driver description ------------------------------------------------------
struct WyDisplayMode {
    int32_t Width;
    int32_t Height;
    int32_t BitsPerPixel;
    int32_t DriverWord;  // the word the driver reported with the mode
};
static_assert(sizeof(WyDisplayMode) == 16);

struct WyDriverDesc {
    char Description[512];  // "OpenGL", then the renderer string
    char Name[512];         // "OpenGL", then the renderer string
    int32_t Described;      // 1 once Wy3DGetDriverDescription has run
    int32_t FullScreen;     // Wy3DInFullScreen() at the last call
    int32_t ModeCount;
    WyDisplayMode* Modes;         // 1040 on 64-bit
    WyImageDesc* TextureFormats;  // 1048 on 64-bit
    int32_t TextureFormatCount;   // 4
    uint32_t Caps[59];            // fixed capability words
};
static_assert(offsetof(WyDriverDesc, Described) == 1024 && offsetof(WyDriverDesc, ModeCount) == 1032);

// --- meshes --------------------------------------------------------------------
// Mesh flags.
inline constexpr uint32_t WYMESH_BOUNDSVALID = 0x1, WYMESH_VISIBLE = 0x2, WYMESH_OPTIMIZED = 0x4, WYMESH_CHANNELS = 0x8,
                          WYMESH_TRANSPARENT = 0x10, WYMESH_PRELIT = 0x80, WYMESH_WRAPV = 0x100, WYMESH_WRAPU = 0x200,
                          WYMESH_LINES = 0x400, WYMESH_LINEPICKVALID = 0x800, WYMESH_ALWAYSTRANSPARENT = 0x1000,
                          WYMESH_TRANSPARENCYKNOWN = 0x2000;

// The 32-byte vertex record; the normal of a lit mesh (offset 12) overlaps
// the reserved word, colour and specular colour of a prelit one (offsets
// 12, 16 and 20).
struct WyVertex {
    WyVector Position;
    uint32_t Words[3] = {0, 0, 0};
    float U = 0.0f;
    float V = 0.0f;

    WyVector GetNormal() const {
        WyVector n;
        std::memcpy(&n, Words, sizeof n);
        return n;
    }
    void SetNormal(const WyVector& n) { std::memcpy(Words, &n, sizeof n); }
    uint32_t& Color() { return Words[1]; }     // 0xAARRGGBB
    uint32_t& Specular() { return Words[2]; }  // 0xAARRGGBB
    uint32_t Color() const { return Words[1]; }
    uint32_t Specular() const { return Words[2]; }
};
static_assert(offsetof(WyVertex, Words) == 12 && offsetof(WyVertex, U) == 24);
static_assert(sizeof(WyVertex) == 32);

struct WyFace {
    uint16_t V[3] = {0, 0, 0};
    uint16_t EdgeFlags = 0;
    WyVector Normal;
    WyMaterial* Material = nullptr;  // 24 on 64-bit
};
static_assert(offsetof(WyFace, Normal) == 8);

struct WyLine {
    uint16_t V[2];
};
static_assert(sizeof(WyLine) == 4);

struct WyMeshDesc {
    uint32_t Reserved;
    uint32_t Flags;
};
static_assert(sizeof(WyMeshDesc) == 8);

struct WyChannelDesc {
    uint32_t Reserved;
    WyMaterial* Material;
    int32_t SourceBlend;
    int32_t DestBlend;
    int32_t Active;
};

using WyMeshRenderCallback = void (*)(WyDevice* device, WyMoveable* moveable, WyMesh* mesh, void* argument);

// --- moveables and scenes ------------------------------------------------------
inline constexpr uint32_t WYMOVEABLE_PICKABLE = 0x1, WYMOVEABLE_VISIBLE = 0x2, WYMOVEABLE_BOXVALID = 0x4,
                          WYMOVEABLE_RENDERCHANNELS = 0x8, WYMOVEABLE_USERBOX = 0x10, WYMOVEABLE_INSIDE = 0x200,
                          WYMOVEABLE_OUTSIDE = 0x400, WYMOVEABLE_HBOXVALID = 0x800, WYMOVEABLE_HASBOX = 0x4000,
                          WYMOVEABLE_HASHBOX = 0x8000, WYMOVEABLE_TRANSPARENT = 0x10000, WYMOVEABLE_MOVED = 0x20000,
                          WYMOVEABLE_NEVERMOVED = 0x40000, WYMOVEABLE_SECONDLIST = 0x100000,
                          WYMOVEABLE_LOCALONLY = 0x400000;

struct WyMoveableDesc {
    uint32_t Reserved[2];
    uint32_t Flags;
    int32_t Left, Top, Right, Bottom;
};
static_assert(sizeof(WyMoveableDesc) == 28);

using WyMoveableCallback = int (*)(WyDevice* device, WyMoveable* moveable, void* argument);
// Edits a moveable's local matrix in place (the `index`th of the list handed
// over); answers nonzero when it changed it. It must not call the render
// engine.
using WyLocalMatrixEdit = int (*)(WyMatrix* local, int index, void* context);

struct WyIntersectionDesc {
    WyObject* Object;
    WyVector Point;
    WyVector Normal;
    float U, V;
    float Distance;  // -1 when nothing was hit
    int32_t Face;
};

using WySortFunction = void (*)(WyArray* objects, WyDevice* device, WyScene* scene, void* argument);

inline constexpr int WYSCENE_MAXSORT = 16;
struct WySceneDesc {
    uint32_t Reserved;
    uint32_t Ambient;  // 0xAARRGGBB
    int32_t FogMode;   // 0 none, 1 exponential, 2 exponential squared, 3 linear
    float FogStart, FogEnd, FogDensity;
    uint32_t FogColor;
    WySortFunction SortFunctions[WYSCENE_MAXSORT];
    void* SortArguments[WYSCENE_MAXSORT];
    int32_t SortCount;
};

// --- materials, lights, 3D sprites ----------------------------------------------
struct WyMaterialDesc {
    uint32_t Reserved;
    WyColor Diffuse;
    WyColor Ambient;
    WyColor Specular;
    WyColor Emissive;
    float Power;
    WyTexture* Texture;  // 72
    int32_t TwoSided;
    int32_t TextureBlend;
    int32_t MinFilter;
    int32_t MagFilter;
    int32_t SourceBlend;
    int32_t DestBlend;
    int32_t ShadeMode;
    int32_t FillMode;
    int32_t AddressMode;
    uint32_t BorderColor;
};
static_assert(offsetof(WyMaterialDesc, Diffuse) == 4 && offsetof(WyMaterialDesc, Power) == 68 &&
              offsetof(WyMaterialDesc, Texture) == 72);

struct WyLightDesc {
    uint32_t Reserved;
    int32_t Type;   // 1 point, 2 spot, 3 directional, 4 parallel
    WyColor Color;  // the alpha word is neither read nor written
    int32_t Active;
    int32_t Specular;
    float Attenuation0, Attenuation1, Attenuation2;
    float Range;
    float FallOff;
    float HotSpot;
    float FallOffShape;
};
static_assert(sizeof(WyLightDesc) == 60);

struct WySprite3DDesc {
    uint32_t Reserved;
    int32_t Mode;  // 0 billboard, 1 X rotate, 2 Y rotate, 3 orientable
    WyMaterial* Material;
    float HalfWidth, HalfHeight;
    float OffsetX, OffsetY;
    float LeftU, TopV, RightU, BottomV;
    uint32_t Color;
    uint32_t SpecularColor;
};

// --- render states ---------------------------------------------------------------
enum WYRENDERSTATETYPE : int {
    WYRENDERSTATE_TEXTURE = 1,
    WYRENDERSTATE_ANTIALIAS = 2,
    WYRENDERSTATE_TEXTUREADDRESS = 3,
    WYRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    WYRENDERSTATE_ZENABLE = 7,
    WYRENDERSTATE_FILLMODE = 8,
    WYRENDERSTATE_SHADEMODE = 9,
    WYRENDERSTATE_ZWRITEENABLE = 14,
    WYRENDERSTATE_ALPHATESTENABLE = 15,
    WYRENDERSTATE_TEXTUREMAG = 17,
    WYRENDERSTATE_TEXTUREMIN = 18,
    WYRENDERSTATE_SRCBLEND = 19,
    WYRENDERSTATE_DESTBLEND = 20,
    WYRENDERSTATE_TEXTUREMAPBLEND = 21,
    WYRENDERSTATE_CULLMODE = 22,
    WYRENDERSTATE_ZFUNC = 23,
    WYRENDERSTATE_ALPHAREF = 24,
    WYRENDERSTATE_ALPHAFUNC = 25,
    WYRENDERSTATE_DITHERENABLE = 26,
    WYRENDERSTATE_ALPHABLENDENABLE = 27,
    WYRENDERSTATE_FOGENABLE = 28,
    WYRENDERSTATE_FOGCOLOR = 34,
    WYRENDERSTATE_BORDERCOLOR = 43,
    WYRENDERSTATE_TEXTUREADDRESSU = 44,
    WYRENDERSTATE_TEXTUREADDRESSV = 45,
};

// --- devices ----------------------------------------------------------------------
// The description of a device, 132 bytes of 32-bit words.
struct WyDeviceDesc {
    uint32_t Reserved;
    int32_t Width, Height;
    int32_t BitsPerPixel;
    float ProjLeft, ProjTop, ProjWidth, ProjHeight;
    float MinDepth, MaxDepth;
    float FieldOfView;
    float NearPlane, FarPlane;
    int32_t ViewportX, ViewportY, ViewportWidth, ViewportHeight;
    float Zoom;
    int32_t Perspective;
    int32_t ClearDepth;
    int32_t ClearBackground;
    int32_t Texturing;
    int32_t WireframeOverlay;
    int32_t ShadeLimit;
    int32_t Extents[4];  // left, top, right, bottom
    int32_t ApplyNow;
    int32_t Reserved2[4];
};
static_assert(sizeof(WyDeviceDesc) == 132 && offsetof(WyDeviceDesc, ViewportX) == 52 &&
              offsetof(WyDeviceDesc, Extents) == 96 && offsetof(WyDeviceDesc, ApplyNow) == 112);

// Counters of the last scene pass.
struct WyStats {
    int32_t FacesDrawn;
    int32_t PointsDrawn;
    int32_t LinesDrawn;
    int32_t VerticesProcessed;
    int32_t ObjectsDrawn;
    int32_t SceneFaces;
    int32_t Unused[2];
};
static_assert(sizeof(WyStats) == 32);

// WyDevice_TransformVertices. The pointers are 64 bits wide here.
struct WyTransformData {
    const void* Input;
    int32_t InputStride;
    void* Output;
    int32_t OutputStride;
    void* Screen;
    int32_t ScreenStride;
    uint32_t* ClipFlags;
    uint32_t Unused[4];
    uint32_t CombinedClipFlags;
};

// WyDevice_DrawPrimitive. The pointers are 64 bits wide here.
struct WyDrawPrimitiveData {
    int32_t VertexCount;
    int32_t Transform;  // 0: screen points (x, y, z, w); else 3D points
    int32_t Lighting;
    const void* Positions;
    int32_t PositionStride;
    const void* Normals;
    int32_t NormalStride;
    const void* Colors;  // 0xAARRGGBB words
    int32_t ColorStride;
    uint32_t Unused[2];
    const void* TexCoords;
    int32_t TexCoordStride;
};

enum WYPRIMITIVETYPE : int {
    WYPT_POINTLIST = 1,
    WYPT_LINELIST = 2,
    WYPT_LINESTRIP = 3,
    WYPT_TRIANGLELIST = 4,
    WYPT_TRIANGLESTRIP = 5,
    WYPT_TRIANGLEFAN = 6,
};

// --- textures ---------------------------------------------------------------------
// The description of a texture, 60 bytes of 32-bit words.
struct WyTextureDesc {
    WyImageDesc Format;
    int32_t Transparent;
    uint32_t TransparentColor;
    int32_t AlphaForced;
    int32_t CurrentSlot;
    int32_t SlotCount;
    uint32_t Reserved13;
    uint32_t Reserved14;
};
static_assert(sizeof(WyTextureDesc) == 60);
