// The functions of a render engine, listed once: the engine binds them by
// name in this order and calls them through the table generated here, and
// the render engine's export files check each definition against the same
// entry, so that a signature that drifts on either side fails to compile.
//
// Each entry is WY3D_FN(return type, name, (parameters)). Expand the list
// with a macro of that shape:
//   #define DECLARE(ret, name, params) ret name params;
//   WY3D_FUNCTIONS(DECLARE)
#pragma once

#include <cstdint>
#include <type_traits>

#include "Wy3D/Wy3DRecords.h"
#include "Wy3D/Wy3DRect.h"

// The engine's description record of a render engine, passed through
// unread (filled through Wy3DGetThisDllDescription).
struct WyDllDesc;

// The functions every render engine exports, in binding order (174).
// clang-format off
#define WY3D_FUNCTIONS(WY3D_FN)                                                                                        \
    WY3D_FN(int, Wy3DGetThisDllDescription, (WyDllDesc* record))                                                       \
    WY3D_FN(int, Wy3DRegisterMainWindow, (void* window))                                                               \
    WY3D_FN(int, Wy3DDeleteAllObjects, (int flag))                                                                     \
    WY3D_FN(WyObject*, Wy3DGetObjectByName, (const char* name))                                                        \
    WY3D_FN(int, Wy3DCreateCopy, (const char* name, WyObject* source, WyObject** destination))                         \
    WY3D_FN(int, Wy3DGetObjectSize, (WyObject* object))                                                                \
    WY3D_FN(int, Wy3DIsObjectSafe, (void* pointer))                                                                    \
    WY3D_FN(int, Wy3DIsChildClassOf, (std::uint32_t classId, std::uint32_t parent))                                    \
    WY3D_FN(std::uint32_t, Wy3DGetParentClassID, (std::uint32_t classId))                                              \
    WY3D_FN(void*, Wy3DCreateObject, (std::uint32_t classId, const char* name))                                        \
    WY3D_FN(int, Wy3DDeleteObject, (WyObject* object))                                                                 \
    WY3D_FN(int, Wy3DGetCurrentDriver, ())                                                                             \
    WY3D_FN(int, Wy3DClearAll, ())                                                                                     \
    WY3D_FN(int, Wy3DGetDriverCount, ())                                                                               \
    WY3D_FN(WyDriverDesc*, Wy3DGetDriverDescription, (int index))                                                      \
    WY3D_FN(int, Wy3DOnDisplayChanged, ())                                                                             \
    WY3D_FN(int, Wy3DInFullScreen, ())                                                                                 \
    WY3D_FN(WyDevice*, Wy3DGetLastRenderDevice, ())                                                                    \
    WY3D_FN(void*, Wy3DGetExclusiveWindow, ())                                                                         \
    WY3D_FN(void, Wy3DSetDebugMode, (int mode))                                                                        \
    WY3D_FN(int, Wy3DGetLastError, ())                                                                                 \
    WY3D_FN(int, Wy3DGetLastWarning, ())                                                                               \
    WY3D_FN(const char*, Wy3DErrorToString, (int error))                                                               \
    WY3D_FN(int, Wy3DGetTexturesInVideoMemory, (WyArray* array))                                                       \
    WY3D_FN(void, WyObject_SetName, (WyObject* object, const char* name))                                              \
    WY3D_FN(const char*, WyObject_GetName, (WyObject* object))                                                         \
    WY3D_FN(std::uint32_t, WyObject_GetClassID, (WyObject* object))                                                    \
    WY3D_FN(void*, WyObject_GetQzObject, (WyObject* object))                                                           \
    WY3D_FN(void*, WyObject_SetQzObject, (WyObject* object, void* engineObject))                                       \
    WY3D_FN(void*, WyObject_GetAppData, (WyObject* object))                                                            \
    WY3D_FN(void*, WyObject_SetAppData, (WyObject* object, void* data))                                                \
    WY3D_FN(int, WySprite3D_SetSpriteDesc, (WyObject* sprite, WySprite3DDesc* desc))                                   \
    WY3D_FN(int, WySprite3D_GetSpriteDesc, (WyObject* sprite, WySprite3DDesc* desc))                                   \
    WY3D_FN(int, WyLight_SetLightDesc, (WyObject* light, WyLightDesc* desc))                                           \
    WY3D_FN(int, WyLight_GetLightDesc, (WyObject* light, WyLightDesc* desc))                                           \
    WY3D_FN(int, WyMaterial_SetMaterialDesc, (WyObject* material, WyMaterialDesc* desc))                               \
    WY3D_FN(int, WyMaterial_GetMaterialDesc, (WyObject* material, WyMaterialDesc* desc))                               \
    WY3D_FN(int, WyMaterial_SetAsCurrent, (WyObject* material, WyDevice* device))                                      \
    WY3D_FN(int, WyMesh_SetMeshDesc, (WyObject* mesh, WyMeshDesc* desc))                                               \
    WY3D_FN(int, WyMesh_GetMeshDesc, (WyObject* mesh, WyMeshDesc* desc))                                               \
    WY3D_FN(WyObject*, WyMesh_DataChanged, (WyObject* mesh))                                                           \
    WY3D_FN(int, WyMesh_GetVertexCount, (WyObject* mesh))                                                              \
    WY3D_FN(int, WyMesh_SetVertexCount, (WyObject* mesh, int count))                                                   \
    WY3D_FN(void*, WyMesh_GetColorsPtr, (WyObject* mesh, int* stride))                                                 \
    WY3D_FN(void*, WyMesh_GetSpecularColorsPtr, (WyObject* mesh, int* stride))                                         \
    WY3D_FN(void*, WyMesh_GetNormalsPtr, (WyObject* mesh, int* stride))                                                \
    WY3D_FN(void*, WyMesh_GetPositionsPtr, (WyObject* mesh, int* stride))                                              \
    WY3D_FN(void*, WyMesh_GetTextureCoordinatesPtr, (WyObject* mesh, int* stride, int channel))                        \
    WY3D_FN(int, WyMesh_GetFaceCount, (WyObject* mesh))                                                                \
    WY3D_FN(int, WyMesh_SetFaceCount, (WyObject* mesh, int count))                                                     \
    WY3D_FN(int, WyMesh_GetMaterialCount, (WyObject* mesh))                                                            \
    WY3D_FN(WyMaterial*, WyMesh_GetMaterial, (WyObject* mesh, int index))                                              \
    WY3D_FN(WyFace*, WyMesh_GetFacesPtr, (WyObject* mesh))                                                             \
    WY3D_FN(int, WyMesh_SetLineCount, (WyObject* mesh, int count))                                                     \
    WY3D_FN(int, WyMesh_GetLineCount, (WyObject* mesh))                                                                \
    WY3D_FN(WyLine*, WyMesh_GetLinesPtr, (WyObject* mesh))                                                             \
    WY3D_FN(int, WyMesh_SetLinesPickWidth, (WyObject* mesh, int width))                                                \
    WY3D_FN(int, WyMesh_GetLinesPickWidth, (WyObject* mesh))                                                           \
    WY3D_FN(int, WyMesh_GetLocalBox, (WyObject* mesh, WyBbox* box))                                                    \
    WY3D_FN(int, WyMesh_GetChannelCount, (WyObject* mesh))                                                             \
    WY3D_FN(int, WyMesh_AddChannel, (WyObject* mesh, WyObject* material, int copy))                                    \
    WY3D_FN(int, WyMesh_RemoveChannel, (WyObject* mesh, WyObject* material))                                           \
    WY3D_FN(int, WyMesh_GetChannelDesc, (WyObject* mesh, int channel, WyChannelDesc* desc))                            \
    WY3D_FN(int, WyMesh_SetChannelDesc, (WyObject* mesh, int channel, WyChannelDesc* desc))                            \
    WY3D_FN(int, WyMesh_Render, (WyObject* mesh, WyDevice* device, WyObject* moveable))                                \
    WY3D_FN(int, WyMesh_AddPreRenderCallBack, (WyObject* mesh, WyMeshRenderCallback function, void* argument))         \
    WY3D_FN(int, WyMesh_RemovePreRenderCallBack, (WyObject* mesh, WyMeshRenderCallback function, void* argument))      \
    WY3D_FN(int, WyMesh_AddPostRenderCallBack, (WyObject* mesh, WyMeshRenderCallback function, void* argument))        \
    WY3D_FN(int, WyMesh_RemovePostRenderCallBack, (WyObject* mesh, WyMeshRenderCallback function, void* argument))     \
    WY3D_FN(int, WyMesh_SetRenderCallBack, (WyObject* mesh, WyMeshRenderCallback function, void* argument))            \
    WY3D_FN(int, WyMesh_SetDefaultRenderCallBack, (WyObject* mesh))                                                    \
    WY3D_FN(int, WyMesh_DeleteIsolatedVertices, (WyObject* mesh))                                                      \
    WY3D_FN(int, WyMoveable_Render, (WyObject* moveable, WyDevice* device, int keep))                                  \
    WY3D_FN(int, WyMoveable_SetParent, (WyObject* moveable, WyObject* parent, int keep))                               \
    WY3D_FN(WyObject*, WyMoveable_GetParent, (WyObject* moveable))                                                     \
    WY3D_FN(int, WyMoveable_AddChild, (WyObject* moveable, WyObject* child, int keep))                                 \
    WY3D_FN(int, WyMoveable_RemoveChild, (WyObject* moveable, WyObject* child))                                        \
    WY3D_FN(int, WyMoveable_GetChildrenCount, (WyObject* moveable))                                                    \
    WY3D_FN(WyObject*, WyMoveable_GetChild, (WyObject* moveable, int position))                                        \
    WY3D_FN(WyObject*, WyMoveable_SetMesh, (WyObject* moveable, WyObject* mesh))                                       \
    WY3D_FN(WyObject*, WyMoveable_GetMesh, (WyObject* moveable))                                                       \
    WY3D_FN(int, WyMoveable_RayIntersection,                                                                           \
            (WyObject* moveable, WyVector* origin, WyVector* end, WyIntersectionDesc* desc, WyObject* reference))      \
    WY3D_FN(int, WyMoveable_SetLocalMatrix, (WyObject* moveable, WyMatrix* matrix, int keep))                          \
    WY3D_FN(void, WyMoveable_GetLocalMatrix, (WyObject* moveable, WyMatrix* result))                                   \
    WY3D_FN(int, WyMoveable_SetWorldMatrix, (WyObject* moveable, WyMatrix* matrix, int keep))                          \
    WY3D_FN(void, WyMoveable_GetWorldMatrix, (WyObject* moveable, WyMatrix* result))                                   \
    WY3D_FN(float, WyMoveable_GetRadius, (WyObject* moveable))                                                         \
    WY3D_FN(int, WyMoveable_GetBaryCenter, (WyObject* moveable, WyVector* result))                                     \
    WY3D_FN(int, WyMoveable_GetBoundingBox, (WyObject* moveable, WyBbox* result, int local))                           \
    WY3D_FN(int, WyMoveable_SetBoundingBox, (WyObject* moveable, WyBbox* box, int local))                              \
    WY3D_FN(int, WyMoveable_GetHierarchicalBox, (WyObject* moveable, WyBbox* result, int local))                       \
    WY3D_FN(void, WyMoveable_GetInverseWorldMatrix, (WyObject* moveable, WyMatrix* result))                            \
    WY3D_FN(int, WyMoveable_AddPreRenderCallBack,                                                                      \
            (WyObject* moveable, const char* name, WyMoveableCallback function, void* argument))                       \
    WY3D_FN(void*, WyMoveable_RemovePreRenderCallBack, (WyObject* moveable, const char* name))                         \
    WY3D_FN(int, WyMoveable_SetRenderCallBack, (WyObject* moveable, WyMoveableCallback function, void* argument))      \
    WY3D_FN(int, WyMoveable_RemoveRenderCallBack, (WyObject* moveable))                                                \
    WY3D_FN(int, WyMoveable_AddPostRenderCallBack,                                                                     \
            (WyObject* moveable, const char* name, WyMoveableCallback function, void* argument))                       \
    WY3D_FN(void*, WyMoveable_RemovePostRenderCallBack, (WyObject* moveable, const char* name))                        \
    WY3D_FN(int, WyMoveable_IsInViewFrustrum, (WyObject* moveable, WyDevice* device))                                  \
    WY3D_FN(int, WyMoveable_IsInViewFrustrumHierarchic, (WyObject* moveable, WyDevice* device))                        \
    WY3D_FN(int, WyMoveable_SetMoveableDesc, (WyObject* moveable, WyMoveableDesc* desc))                               \
    WY3D_FN(int, WyMoveable_GetMoveableDesc, (WyObject* moveable, WyMoveableDesc* desc))                               \
    WY3D_FN(int, WyTexture_Create, (WyObject* texture, int width, int height, int bitsPerPixel, int slot))             \
    WY3D_FN(int, WyTexture_Load, (WyObject* texture, const char* file, int slot))                                      \
    WY3D_FN(int, WyTexture_LoadMovie, (WyObject* texture, const char* file, int width, int height, int bitsPerPixel))  \
    WY3D_FN(int, WyTexture_Save, (WyObject* texture, const char* file, int slot))                                      \
    WY3D_FN(void*, WyTexture_GetSlotBitmap, (WyObject* texture, int slot))                                             \
    WY3D_FN(int, WyTexture_SetSlotBitmap, (WyObject* texture, void* bitmap, int slot))                                 \
    WY3D_FN(int, WyTexture_Restore, (WyObject* texture))                                                               \
    WY3D_FN(int, WyTexture_SystemToVideoMemory, (WyObject* texture, WyDevice* device))                                 \
    WY3D_FN(int, WyTexture_FreeVideoMemory, (WyObject* texture))                                                       \
    WY3D_FN(int, WyTexture_ReleaseSlot, (WyObject* texture, int slot))                                                 \
    WY3D_FN(void*, WyTexture_LockSurfacePtr, (WyObject* texture, int slot))                                            \
    WY3D_FN(int, WyTexture_ReleaseSurfacePtr, (WyObject* texture, int slot))                                           \
    WY3D_FN(void*, WyTexture_LockSurfaceDC, (WyObject* texture, int slot))                                             \
    WY3D_FN(int, WyTexture_ReleaseSurfaceDC, (WyObject* texture, void* context, int slot))                             \
    WY3D_FN(int, WyTexture_GetTextureDesc, (WyObject* texture, WyTextureDesc* desc))                                   \
    WY3D_FN(int, WyTexture_SetTextureDesc, (WyObject* texture, WyTextureDesc* desc))                                   \
    WY3D_FN(int, WyTexture_GetVideoTextureDesc, (WyObject* texture, WyImageDesc* desc))                                \
    WY3D_FN(int, WyTexture_ChangeVideoFormat, (WyObject* texture, WyImageDesc* desc))                                  \
    WY3D_FN(const char*, WyTexture_GetAviFilename, (WyObject* texture))                                                \
    WY3D_FN(int, WyTexture_SetSlotFilename, (WyObject* texture, int slot, const char* name))                           \
    WY3D_FN(const char*, WyTexture_GetSlotFilename, (WyObject* texture, int slot))                                     \
    WY3D_FN(int, WyTexture_SetAsCurrent, (WyObject* texture, WyDevice* device))                                        \
    WY3D_FN(int, WyTexture_SetPixel, (WyObject* texture, int x, int y, std::uint32_t colour, int slot))                \
    WY3D_FN(std::uint32_t, WyTexture_GetPixel, (WyObject* texture, int x, int y, int slot))                            \
    WY3D_FN(int, WySprite_Draw, (WyObject* sprite, WyDevice* device, std::int32_t* source, std::int32_t* destination)) \
    WY3D_FN(int, WyDevice_CreateDeviceOnTexture,                                                                       \
            (WyDevice* device, WyObject* texture, int driver, int width, int height, int bitsPerPixel))                \
    WY3D_FN(WyObject*, WyDevice_GetTargetTexture, (WyDevice* device))                                                  \
    WY3D_FN(int, WyDevice_CreateDevice, (WyDevice* device, int driver, void* window, int width, int height))           \
    WY3D_FN(int, WyDevice_CreateFullScreenDevice,                                                                      \
            (WyDevice* device, int driver, void* window, int width, int height, int bitsPerPixel))                     \
    WY3D_FN(int, WyDevice_DestroyDevice, (WyDevice* device))                                                           \
    WY3D_FN(int, WyDevice_ResizeDevice, (WyDevice* device, int width, int height))                                     \
    WY3D_FN(int, WyDevice_GoFullScreen, (WyDevice* device, int width, int height, int bitsPerPixel, int driver))       \
    WY3D_FN(int, WyDevice_StopFullScreen, (WyDevice* device))                                                          \
    WY3D_FN(int, WyDevice_IsFullScreen, (WyDevice* device))                                                            \
    WY3D_FN(int, WyDevice_PrepareBackground, (WyDevice* device, WyObject* scene))                                      \
    WY3D_FN(int, WyDevice_Clear, (WyDevice* device, int background, int depth))                                        \
    WY3D_FN(int, WyDevice_DrawScene, (WyDevice* device, WyObject* scene))                                              \
    WY3D_FN(int, WyDevice_BackToFront, (WyDevice* device, int x, int y, int flag))                                     \
    WY3D_FN(int, WyDevice_Render, (WyDevice* device, WyObject* scene))                                                 \
    WY3D_FN(void, WyDevice_GetStats, (WyDevice* device, WyStats* result))                                              \
    WY3D_FN(int, WyDevice_Transform, (WyDevice* device, float* result, const WyVector* point, WyObject* reference))    \
    WY3D_FN(int, WyDevice_TransformVertices,                                                                           \
            (WyDevice* device, int count, WyTransformData* data, WyObject* reference))                                 \
    WY3D_FN(int, WyDevice_AddPreRenderCallBack, (WyDevice* device, void* function, void* argument))                    \
    WY3D_FN(int, WyDevice_RemovePreRenderCallBack, (WyDevice* device, void* function, void* argument))                 \
    WY3D_FN(int, WyDevice_AddPostRenderCallBack, (WyDevice* device, void* function, void* argument))                   \
    WY3D_FN(int, WyDevice_RemovePostRenderCallBack, (WyDevice* device, void* function, void* argument))                \
    WY3D_FN(WyObject*, WyDevice_Pick, (WyDevice* device, int x, int y, WyIntersectionDesc* result, WyObject* object))  \
    WY3D_FN(int, WyDevice_RectPick,                                                                                    \
            (WyDevice* device, int x1, int y1, int x2, int y2, WyArray* array, int fullyInside))                       \
    WY3D_FN(int, WyDevice_SetState, (WyDevice* device, int state, std::uint32_t value))                                \
    WY3D_FN(int, WyDevice_GetState, (WyDevice* device, int state, std::uint32_t* value))                               \
    WY3D_FN(int, WyDevice_SetDeviceDesc, (WyDevice* device, WyDeviceDesc* desc))                                       \
    WY3D_FN(int, WyDevice_GetDeviceDesc, (WyDevice* device, WyDeviceDesc* desc))                                       \
    WY3D_FN(int, WyDevice_SetBestTextureFormat, (WyDevice* device, WyImageDesc* format))                               \
    WY3D_FN(int, WyDevice_GetBestTextureFormat, (WyDevice* device, WyImageDesc* format))                               \
    WY3D_FN(int, WyDevice_DrawPrimitive,                                                                               \
            (WyDevice* device, int type, const std::uint16_t* indices, int indexCount, WyDrawPrimitiveData* data))     \
    WY3D_FN(int, WyDevice_SetTransformationMatrix, (WyDevice* device, int type, WyMatrix* matrix))                     \
    WY3D_FN(int, WyDevice_GetTransformationMatrix, (WyDevice* device, int type, WyMatrix* matrix))                     \
    WY3D_FN(int, WyScene_AttachObject, (WyObject* scene, WyObject* object))                                            \
    WY3D_FN(int, WyScene_DetachObject, (WyObject* scene, WyObject* object))                                            \
    WY3D_FN(int, WyScene_IsObjectAttached, (WyObject* scene, WyObject* object))                                        \
    WY3D_FN(int, WyScene_DetachAll, (WyObject* scene))                                                                 \
    WY3D_FN(WyObject*, WyScene_GetObjectByName, (WyObject* scene, const char* name, WyObject* after))                  \
    WY3D_FN(int, WyScene_GetObjectCount, (WyObject* scene))                                                            \
    WY3D_FN(int, WyScene_ComputeObjectList, (WyObject* scene, std::uint32_t classId, WyArray* array))                  \
    WY3D_FN(int, WyScene_GetBoundingBox, (WyObject* scene, WyBbox* result))                                            \
    WY3D_FN(WyObject*, WyScene_GetCamera, (WyObject* scene))                                                           \
    WY3D_FN(WyObject*, WyScene_GetBackgroundMaterial, (WyObject* scene))                                               \
    WY3D_FN(int, WyScene_SetSceneDesc, (WyObject* scene, WySceneDesc* desc))                                           \
    WY3D_FN(int, WyScene_GetSceneDesc, (WyObject* scene, WySceneDesc* desc))                                           \
    WY3D_FN(int, WyDevice_CopyBuffer,                                                                                  \
            (WyDevice* device, QZRECT* rect, int type, WyImageDesc* desc, void* buffer, int direction))                \
    WY3D_FN(void, Wy3DSetSystemTexturesBitPerPixel, (int bitsPerPixel))                                                \
    WY3D_FN(void*, WyDevice_LockBackBuffer, (WyDevice* device, int type, WyImageDesc* desc, int lock))

// Functions a render engine may leave out; their slots stay null.
#define WY3D_OPTIONAL_FUNCTIONS(WY3D_FN) \
    WY3D_FN(int, WyDevice_FlushSprites, (WyDevice* device)) \
    WY3D_FN(int, WyDevice_TransferPixels, \
            (WyDevice* device, const QZRECT* rect, std::uint32_t* colours, std::uint32_t* depths, int write)) \
    WY3D_FN(int, WyMoveable_EditLocalMatrices, \
            (WyObject* const* moveables, int count, WyLocalMatrixEdit edit, void* context)) \
    WY3D_FN(int, WyMoveable_SetWorldMatrixOnto, (WyObject* moveable, WyMatrix* matrix, WyObject* onto)) \
    WY3D_FN(void, WyMoveable_DeferDeepWalks, (int defer))
// clang-format on

// PFN_<name>: the pointer type of each function.
#define WY3D_FN_POINTER_TYPE(ret, name, params) using PFN_##name = ret(*) params;
// Each entry turns into one alias: WY3D_FN(int, Wy3DGetLastError, ()) becomes using
// PFN_Wy3DGetLastError = int(*)();. The parameter list keeps its own parentheses in the entry, so
// its commas do not split it into further macro arguments, and it can be pasted straight behind
// the (*). The types an entry names must be declared before this point, or the alias does not
// compile; a new entry that uses a new type therefore needs its declaration above or in the
// included headers.
WY3D_FUNCTIONS(WY3D_FN_POINTER_TYPE)
WY3D_OPTIONAL_FUNCTIONS(WY3D_FN_POINTER_TYPE)
#undef WY3D_FN_POINTER_TYPE

// One typed slot per function, null until bound.
struct Wy3DFunctionTable {
// The slot has the same name as the function, so a call through the table reads like a direct one:
// table.WyMesh_Render(mesh, device, moveable). The separate PFN_ name is what allows this, because
// the member's type is not looked up under the member's own name. The null default applies to a
// table declared without an initializer as well, so a slot that has not been bound can be told
// apart from a bound one. Calling through a slot before it is bound is a call through a null
// pointer.
#define WY3D_FN_SLOT(ret, name, params) PFN_##name name = nullptr;
    // The members follow the order of the list, with the optional functions behind all the
    // required ones. Inserting, removing or moving an entry shifts the slots after it, so all code
    // that shares a table must be compiled against the same list; a mix of old and new would call
    // the wrong function without any error from the compiler. Callers have to test an optional
    // slot for null before using it.
    WY3D_FUNCTIONS(WY3D_FN_SLOT)
    WY3D_OPTIONAL_FUNCTIONS(WY3D_FN_SLOT)
#undef WY3D_FN_SLOT
};

// Drops all three parts of an entry and leaves only +1, so the expanded list becomes a sum. Three
// entries would read 0 +1 +1 +1, which is 3. The 0 in front of the expansion is there so that the
// expression starts with a number and would still be valid for an empty list.
#define WY3D_FN_COUNT_ONE(ret, name, params) +1
// Counts the required list only. The five optional functions are left out, so this number is
// smaller than the number of slots in Wy3DFunctionTable and must not be used as the size of the
// whole table. As a compile-time constant it can be used in array bounds and static assertions,
// and inline lets every source file include the header while sharing one definition.
inline constexpr int kWy3DFunctionCount = 0 WY3D_FUNCTIONS(WY3D_FN_COUNT_ONE);
#undef WY3D_FN_COUNT_ONE
// Stops the build when an entry is added to or removed from the required list without the number
// being changed here: one more entry gives 175 == 174, which is false. The number in the comment
// above the list has to be changed along with it. Only the count is checked, so swapping two
// entries or replacing one by another passes, although both change the binding order. Optional
// entries may be added without touching this line.
static_assert(kWy3DFunctionCount == 174, "174 bound names");

// A render engine's export files declare every function from the list
// before defining theirs: a definition whose signature drifts from its entry
// is then a conflicting declaration of a C function and fails to compile.
#define WY3D_EXPORT extern "C" __attribute__((visibility("default")))
// For Wy3DClearAll this gives extern "C", the visibility attribute and then int Wy3DClearAll ();.
// C linkage keeps the symbol's name as written, without C++ name mangling, which a lookup by name
// depends on, and default visibility keeps it exported even when the library is built with hidden
// symbols. C functions cannot be overloaded, so other parameters are reported as a conflict and
// not taken as a second function. A later definition takes over the linkage from this declaration
// even if it does not repeat it.
#define WY3D_FN_DECLARE_EXPORT(ret, name, params) WY3D_EXPORT ret name params;
// To be expanded at namespace scope, ahead of the definitions: a definition that comes first is
// still compared, but the error then points at the list entry, and its linkage would already be
// fixed as C++. The optional functions are declared too, so their signatures are checked wherever
// they are defined. A declaration alone creates no symbol, so an engine that leaves an optional
// function out still links as long as nothing in it calls that function. Since this is a macro,
// merely including the header declares none of these functions.
#define WY3D_DECLARE_EXPORTS()             \
    WY3D_FUNCTIONS(WY3D_FN_DECLARE_EXPORT) \
    WY3D_OPTIONAL_FUNCTIONS(WY3D_FN_DECLARE_EXPORT)

// A stand-in that defines only some of the functions (and fills the other
// names with placeholders) checks the ones it defines one by one.
#define WY3D_CHECK_EXPORT(name) \
    static_assert(std::is_same_v<decltype(&name), PFN_##name>, #name " differs from its entry in Wy3DFunctions.h");
