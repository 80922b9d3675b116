// Exports of the drawing half of the render engine (devices on windows and
// textures, drawing, picking, textures and sprites). They belong to the
// drawing code, which is not part of this library yet: until it is, each
// answers failure (0 or null) and changes nothing, so that the engine can
// bind the whole interface and a caller sees a clean refusal.
#include <cstdint>

#include "Wy3D/Wy3DRecords.h"

#define WY3D_EXPORT extern "C" __attribute__((visibility("default")))

// Textures and sprites.
WY3D_EXPORT int WyTexture_Create(WyObject*, int, int, int, WyImageDesc*) { return 0; }
WY3D_EXPORT int WyTexture_Load(WyObject*, const char*, int) { return 0; }
WY3D_EXPORT int WyTexture_LoadMovie(WyObject*, const char*) { return 0; }
WY3D_EXPORT int WyTexture_Save(WyObject*, const char*, int) { return 0; }
WY3D_EXPORT void* WyTexture_GetSlotBitmap(WyObject*, int) { return nullptr; }
WY3D_EXPORT int WyTexture_SetSlotBitmap(WyObject*, int, void*) { return 0; }
WY3D_EXPORT int WyTexture_Restore(WyObject*) { return 0; }
WY3D_EXPORT int WyTexture_SystemToVideoMemory(WyObject*, WyDevice*) { return 0; }
WY3D_EXPORT int WyTexture_FreeVideoMemory(WyObject*) { return 0; }
WY3D_EXPORT int WyTexture_ReleaseSlot(WyObject*, int) { return 0; }
WY3D_EXPORT void* WyTexture_LockSurfacePtr(WyObject*, int, WyImageDesc*) { return nullptr; }
WY3D_EXPORT int WyTexture_ReleaseSurfacePtr(WyObject*, int) { return 0; }
WY3D_EXPORT void* WyTexture_LockSurfaceDC(WyObject*, int) { return nullptr; }
WY3D_EXPORT int WyTexture_ReleaseSurfaceDC(WyObject*, int, void*) { return 0; }
WY3D_EXPORT int WyTexture_GetTextureDesc(WyObject*, void*) { return 0; }
WY3D_EXPORT int WyTexture_SetTextureDesc(WyObject*, void*) { return 0; }
WY3D_EXPORT int WyTexture_GetVideoTextureDesc(WyObject*, WyImageDesc*) { return 0; }
WY3D_EXPORT int WyTexture_ChangeVideoFormat(WyObject*, WyImageDesc*) { return 0; }
WY3D_EXPORT const char* WyTexture_GetAviFilename(WyObject*) { return nullptr; }
WY3D_EXPORT int WyTexture_SetSlotFilename(WyObject*, int, const char*) { return 0; }
WY3D_EXPORT const char* WyTexture_GetSlotFilename(WyObject*, int) { return nullptr; }
WY3D_EXPORT int WyTexture_SetAsCurrent(WyObject*, WyDevice*, int) { return 0; }
WY3D_EXPORT int WyTexture_SetPixel(WyObject*, int, int, uint32_t) { return 0; }
WY3D_EXPORT uint32_t WyTexture_GetPixel(WyObject*, int, int) { return 0; }
WY3D_EXPORT int WySprite_Draw(WyObject*, WyDevice*, void*, void*) { return 0; }

// Devices.
WY3D_EXPORT int WyDevice_CreateDeviceOnTexture(WyDevice*, WyObject*, int, int, int, int) { return 0; }
WY3D_EXPORT WyObject* WyDevice_GetTargetTexture(WyDevice*) { return nullptr; }
WY3D_EXPORT int WyDevice_CreateDevice(WyDevice*, int, void*, int, int) { return 0; }
WY3D_EXPORT int WyDevice_CreateFullScreenDevice(WyDevice*, int, void*, int, int, int) { return 0; }
WY3D_EXPORT int WyDevice_DestroyDevice(WyDevice*) { return 0; }
WY3D_EXPORT int WyDevice_ResizeDevice(WyDevice*, int, int) { return 0; }
WY3D_EXPORT int WyDevice_GoFullScreen(WyDevice*, int, int, int, int) { return 0; }
WY3D_EXPORT int WyDevice_StopFullScreen(WyDevice*) { return 0; }
WY3D_EXPORT int WyDevice_IsFullScreen(WyDevice*) { return 0; }
WY3D_EXPORT int WyDevice_PrepareBackground(WyDevice*, WyObject*) { return 0; }
WY3D_EXPORT int WyDevice_Clear(WyDevice*, int, int) { return 0; }
WY3D_EXPORT int WyDevice_DrawScene(WyDevice*, WyObject*) { return 0; }
WY3D_EXPORT int WyDevice_BackToFront(WyDevice*, int, int, int) { return 0; }
WY3D_EXPORT int WyDevice_Render(WyDevice*, WyObject*) { return 0; }
WY3D_EXPORT int WyDevice_GetStats(WyDevice*, void*) { return 0; }
WY3D_EXPORT int WyDevice_Transform(WyDevice*, WyVector*, WyVector*, WyObject*) { return 0; }
WY3D_EXPORT int WyDevice_TransformVertices(WyDevice*, void*, WyObject*, int) { return 0; }
WY3D_EXPORT int WyDevice_AddPreRenderCallBack(WyDevice*, void*, void*) { return 0; }
WY3D_EXPORT int WyDevice_RemovePreRenderCallBack(WyDevice*, void*, void*) { return 0; }
WY3D_EXPORT int WyDevice_AddPostRenderCallBack(WyDevice*, void*, void*) { return 0; }
WY3D_EXPORT int WyDevice_RemovePostRenderCallBack(WyDevice*, void*, void*) { return 0; }
WY3D_EXPORT int WyDevice_Pick(WyDevice*, int, int, void*, WyObject*) { return 0; }
WY3D_EXPORT int WyDevice_RectPick(WyDevice*, int, int, int, int, void*, int) { return 0; }
WY3D_EXPORT int WyDevice_SetDeviceDesc(WyDevice*, void*) { return 0; }
WY3D_EXPORT int WyDevice_GetDeviceDesc(WyDevice*, void*) { return 0; }
WY3D_EXPORT int WyDevice_SetBestTextureFormat(WyDevice*, WyImageDesc*) { return 0; }
WY3D_EXPORT int WyDevice_GetBestTextureFormat(WyDevice*, WyImageDesc*) { return 0; }
WY3D_EXPORT int WyDevice_DrawPrimitive(WyDevice*, int, void*) { return 0; }
