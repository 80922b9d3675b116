// Render engine binding: the description record of each render engine
// found by a scan, and the table of the render engine's named functions
// filled when QzInit binds the chosen one.
//
// A render engine that lacks any of the named functions is refused at
// binding: every slot of a bound render engine is present, so callers use
// the table without testing slots (WyDevice_FlushSprites is optional and
// is tested where it is used).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

struct WyObject;
struct WyDriverDesc;
class WyArray;

// Description of one render engine DLL: 1344 bytes, filled partly by the
// render engine ("Wy3DGetThisDllDescription") and partly by the engine.
struct WyDllDesc {
    std::uint32_t Unused;       // 0: written by neither side
    char FullPath[512];         // 4: engine
    char FileTitle[256];        // 516: engine (lower case, no folder or extension)
    char Description[256];      // 772: render engine
    char Notice[256];           // 1028: render engine
    char EngineName[32];        // 1284: render engine ("Wy3D OpenGL")
    std::uint32_t EngineWord;   // 1316: render engine
    std::uint8_t Reserved[24];  // 1320
};
static_assert(sizeof(WyDllDesc) == 1344, "WyDllDesc is 1344 bytes");
static_assert(offsetof(WyDllDesc, FullPath) == 4 && offsetof(WyDllDesc, FileTitle) == 516 &&
                  offsetof(WyDllDesc, Description) == 772 && offsetof(WyDllDesc, Notice) == 1028 &&
                  offsetof(WyDllDesc, EngineName) == 1284 && offsetof(WyDllDesc, EngineWord) == 1316,
              "WyDllDesc offsets");

// The named functions of a render engine, in binding order.
#define QZ_RENDER_FUNCTION_LIST(X)           \
    X(Wy3DGetThisDllDescription)             \
    X(Wy3DRegisterMainWindow)                \
    X(Wy3DDeleteAllObjects)                  \
    X(Wy3DGetObjectByName)                   \
    X(Wy3DCreateCopy)                        \
    X(Wy3DGetObjectSize)                     \
    X(Wy3DIsObjectSafe)                      \
    X(Wy3DIsChildClassOf)                    \
    X(Wy3DGetParentClassID)                  \
    X(Wy3DCreateObject)                      \
    X(Wy3DDeleteObject)                      \
    X(Wy3DGetCurrentDriver)                  \
    X(Wy3DClearAll)                          \
    X(Wy3DGetDriverCount)                    \
    X(Wy3DGetDriverDescription)              \
    X(Wy3DOnDisplayChanged)                  \
    X(Wy3DInFullScreen)                      \
    X(Wy3DGetLastRenderDevice)               \
    X(Wy3DGetExclusiveWindow)                \
    X(Wy3DSetDebugMode)                      \
    X(Wy3DGetLastError)                      \
    X(Wy3DGetLastWarning)                    \
    X(Wy3DErrorToString)                     \
    X(Wy3DGetTexturesInVideoMemory)          \
    X(WyObject_SetName)                      \
    X(WyObject_GetName)                      \
    X(WyObject_GetClassID)                   \
    X(WyObject_GetQzObject)                  \
    X(WyObject_SetQzObject)                  \
    X(WyObject_GetAppData)                   \
    X(WyObject_SetAppData)                   \
    X(WySprite3D_SetSpriteDesc)              \
    X(WySprite3D_GetSpriteDesc)              \
    X(WyLight_SetLightDesc)                  \
    X(WyLight_GetLightDesc)                  \
    X(WyMaterial_SetMaterialDesc)            \
    X(WyMaterial_GetMaterialDesc)            \
    X(WyMaterial_SetAsCurrent)               \
    X(WyMesh_SetMeshDesc)                    \
    X(WyMesh_GetMeshDesc)                    \
    X(WyMesh_DataChanged)                    \
    X(WyMesh_GetVertexCount)                 \
    X(WyMesh_SetVertexCount)                 \
    X(WyMesh_GetColorsPtr)                   \
    X(WyMesh_GetSpecularColorsPtr)           \
    X(WyMesh_GetNormalsPtr)                  \
    X(WyMesh_GetPositionsPtr)                \
    X(WyMesh_GetTextureCoordinatesPtr)       \
    X(WyMesh_GetFaceCount)                   \
    X(WyMesh_SetFaceCount)                   \
    X(WyMesh_GetMaterialCount)               \
    X(WyMesh_GetMaterial)                    \
    X(WyMesh_GetFacesPtr)                    \
    X(WyMesh_SetLineCount)                   \
    X(WyMesh_GetLineCount)                   \
    X(WyMesh_GetLinesPtr)                    \
    X(WyMesh_SetLinesPickWidth)              \
    X(WyMesh_GetLinesPickWidth)              \
    X(WyMesh_GetLocalBox)                    \
    X(WyMesh_GetChannelCount)                \
    X(WyMesh_AddChannel)                     \
    X(WyMesh_RemoveChannel)                  \
    X(WyMesh_GetChannelDesc)                 \
    X(WyMesh_SetChannelDesc)                 \
    X(WyMesh_Render)                         \
    X(WyMesh_AddPreRenderCallBack)           \
    X(WyMesh_RemovePreRenderCallBack)        \
    X(WyMesh_AddPostRenderCallBack)          \
    X(WyMesh_RemovePostRenderCallBack)       \
    X(WyMesh_SetRenderCallBack)              \
    X(WyMesh_SetDefaultRenderCallBack)       \
    X(WyMesh_DeleteIsolatedVertices)         \
    X(WyMoveable_Render)                     \
    X(WyMoveable_SetParent)                  \
    X(WyMoveable_GetParent)                  \
    X(WyMoveable_AddChild)                   \
    X(WyMoveable_RemoveChild)                \
    X(WyMoveable_GetChildrenCount)           \
    X(WyMoveable_GetChild)                   \
    X(WyMoveable_SetMesh)                    \
    X(WyMoveable_GetMesh)                    \
    X(WyMoveable_RayIntersection)            \
    X(WyMoveable_SetLocalMatrix)             \
    X(WyMoveable_GetLocalMatrix)             \
    X(WyMoveable_SetWorldMatrix)             \
    X(WyMoveable_GetWorldMatrix)             \
    X(WyMoveable_GetRadius)                  \
    X(WyMoveable_GetBaryCenter)              \
    X(WyMoveable_GetBoundingBox)             \
    X(WyMoveable_SetBoundingBox)             \
    X(WyMoveable_GetHierarchicalBox)         \
    X(WyMoveable_GetInverseWorldMatrix)      \
    X(WyMoveable_AddPreRenderCallBack)       \
    X(WyMoveable_RemovePreRenderCallBack)    \
    X(WyMoveable_SetRenderCallBack)          \
    X(WyMoveable_RemoveRenderCallBack)       \
    X(WyMoveable_AddPostRenderCallBack)      \
    X(WyMoveable_RemovePostRenderCallBack)   \
    X(WyMoveable_IsInViewFrustrum)           \
    X(WyMoveable_IsInViewFrustrumHierarchic) \
    X(WyMoveable_SetMoveableDesc)            \
    X(WyMoveable_GetMoveableDesc)            \
    X(WyTexture_Create)                      \
    X(WyTexture_Load)                        \
    X(WyTexture_LoadMovie)                   \
    X(WyTexture_Save)                        \
    X(WyTexture_GetSlotBitmap)               \
    X(WyTexture_SetSlotBitmap)               \
    X(WyTexture_Restore)                     \
    X(WyTexture_SystemToVideoMemory)         \
    X(WyTexture_FreeVideoMemory)             \
    X(WyTexture_ReleaseSlot)                 \
    X(WyTexture_LockSurfacePtr)              \
    X(WyTexture_ReleaseSurfacePtr)           \
    X(WyTexture_LockSurfaceDC)               \
    X(WyTexture_ReleaseSurfaceDC)            \
    X(WyTexture_GetTextureDesc)              \
    X(WyTexture_SetTextureDesc)              \
    X(WyTexture_GetVideoTextureDesc)         \
    X(WyTexture_ChangeVideoFormat)           \
    X(WyTexture_GetAviFilename)              \
    X(WyTexture_SetSlotFilename)             \
    X(WyTexture_GetSlotFilename)             \
    X(WyTexture_SetAsCurrent)                \
    X(WyTexture_SetPixel)                    \
    X(WyTexture_GetPixel)                    \
    X(WySprite_Draw)                         \
    X(WyDevice_CreateDeviceOnTexture)        \
    X(WyDevice_GetTargetTexture)             \
    X(WyDevice_CreateDevice)                 \
    X(WyDevice_CreateFullScreenDevice)       \
    X(WyDevice_DestroyDevice)                \
    X(WyDevice_ResizeDevice)                 \
    X(WyDevice_GoFullScreen)                 \
    X(WyDevice_StopFullScreen)               \
    X(WyDevice_IsFullScreen)                 \
    X(WyDevice_PrepareBackground)            \
    X(WyDevice_Clear)                        \
    X(WyDevice_DrawScene)                    \
    X(WyDevice_BackToFront)                  \
    X(WyDevice_Render)                       \
    X(WyDevice_GetStats)                     \
    X(WyDevice_Transform)                    \
    X(WyDevice_TransformVertices)            \
    X(WyDevice_AddPreRenderCallBack)         \
    X(WyDevice_RemovePreRenderCallBack)      \
    X(WyDevice_AddPostRenderCallBack)        \
    X(WyDevice_RemovePostRenderCallBack)     \
    X(WyDevice_Pick)                         \
    X(WyDevice_RectPick)                     \
    X(WyDevice_SetState)                     \
    X(WyDevice_GetState)                     \
    X(WyDevice_SetDeviceDesc)                \
    X(WyDevice_GetDeviceDesc)                \
    X(WyDevice_SetBestTextureFormat)         \
    X(WyDevice_GetBestTextureFormat)         \
    X(WyDevice_DrawPrimitive)                \
    X(WyDevice_SetTransformationMatrix)      \
    X(WyDevice_GetTransformationMatrix)      \
    X(WyScene_AttachObject)                  \
    X(WyScene_DetachObject)                  \
    X(WyScene_IsObjectAttached)              \
    X(WyScene_DetachAll)                     \
    X(WyScene_GetObjectByName)               \
    X(WyScene_GetObjectCount)                \
    X(WyScene_ComputeObjectList)             \
    X(WyScene_GetBoundingBox)                \
    X(WyScene_GetCamera)                     \
    X(WyScene_GetBackgroundMaterial)         \
    X(WyScene_SetSceneDesc)                  \
    X(WyScene_GetSceneDesc)                  \
    X(WyDevice_CopyBuffer)                   \
    X(Wy3DSetSystemTexturesBitPerPixel)      \
    X(WyDevice_LockBackBuffer)

enum QzRenderFunction : int {
#define QZ_RENDER_FUNCTION_ENUM(name) QZRF_##name,
    QZ_RENDER_FUNCTION_LIST(QZ_RENDER_FUNCTION_ENUM)
#undef QZ_RENDER_FUNCTION_ENUM
        QZRF_COUNT
};
static_assert(QZRF_COUNT == 174, "174 bound names");

// Signatures of the functions the engine core itself calls.
using PFN_Wy3DGetThisDllDescription = int (*)(WyDllDesc* record);
using PFN_Wy3DRegisterMainWindow = int (*)(void* window);
using PFN_Wy3DDeleteAllObjects = int (*)(int flags);
using PFN_Wy3DClearAll = void (*)();
using PFN_Wy3DGetCurrentDriver = int (*)();
using PFN_Wy3DGetDriverCount = int (*)();
using PFN_Wy3DGetDriverDescription = WyDriverDesc* (*)(int index);
using PFN_Wy3DGetTexturesInVideoMemory = int (*)(WyArray* array);
using PFN_Wy3DCreateCopy = int (*)(char* name, WyObject* source, WyObject** copy);
using PFN_WyObject_GetQzObject = QzObject* (*)(WyObject* object);
using PFN_Wy3DSetSystemTexturesBitPerPixel = void (*)(int bitsPerPixel);

// The bound table: one entry per QzRenderFunction, null when nothing is
// bound. Cast an entry to the signature agreed with the render engine.
void* const* QzGetRenderFunctionTable();
void* QzGetRenderFunction(QzRenderFunction which);
const char* QzGetRenderFunctionName(QzRenderFunction which);
// The optional WyDevice_FlushSprites, null when the render engine lacks it.
void* QzGetRenderFunctionFlushSprites();

template <typename Fn>
inline Fn QzRenderFn(QzRenderFunction which) {
    return reinterpret_cast<Fn>(QzGetRenderFunction(which));
}

QZERROR QzParseRenderDll(const char* folder);
WyDllDesc* QzGetRenderEngineDescription(int index);
WyDllDesc* GetRenderEngineDescription(int index);
int QzGetRenderEngineCount();
int GetRenderEngineCount();
int QzGetSelectedRenderEngine();
int GetSelectedRenderEngine();
// Binds render engine `index` (QzInit runs it): -1 for a bad index, -44
// when its DLL cannot be loaded or lacks named functions.
QZERROR QzBindRenderEngine(int index);
// Unloads the bound render engine and forgets every description.
void QzUnbindRenderEngine();

int QzGetCurrentRenderDriver();
int QzGetRenderDriverCount();
WyDriverDesc* QzGetRenderDriverDescription(int index);
int QzGetTexturesInVideoMemory(QzObjectArray* textures);
QZERROR QzCreateWyCopy(char* name, WyObject* source, WyObject** copy);

QzRenderContext* WyDeviceToQzRenderContext(WyObject* device);
QzRenderContext* WySceneToQzRenderContext(WyObject* scene);
QzLight* WyLightToQzLight(WyObject* light);
QzMaterial* WyMaterialToQzMaterial(WyObject* material);
QzMesh* WyMeshToQzMesh(WyObject* mesh);
Qz3dEntity* WyMoveableToQz3dEntity(WyObject* moveable);
QzSprite* WySpriteToQzSprite(WyObject* sprite);
QzTexture* WyTextureToQzTexture(WyObject* texture);
