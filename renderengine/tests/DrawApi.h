// The drawing exports of the render engine as the tests call them.
#pragma once

#include <cstdint>

#include "Wy3D/Wy3DRecords.h"

extern "C" {
int WyDevice_CreateDevice(WyDevice* d, int driver, void* window, int w, int h);
int WyDevice_CreateDeviceOnTexture(WyDevice* d, WyObject* texture, int, int, int, int);
int WyDevice_DestroyDevice(WyDevice* d);
int WyDevice_ResizeDevice(WyDevice* d, int w, int h);
int WyDevice_PrepareBackground(WyDevice* d, WyObject* scene);
// If the current scene's background material has a texture, a quad drawn with depth writes off
// replaces the colour clear, leaving glClear only the depth bit. DrawScene makes its scene
// current.
int WyDevice_Clear(WyDevice* d, int background, int depth);
// Rebuilds the pick records from scratch, so Pick and RectPick answer for the scene drawn last.
int WyDevice_DrawScene(WyDevice* d, WyObject* scene);
int WyDevice_BackToFront(WyDevice* d, int, int, int);
int WyDevice_Render(WyDevice* d, WyObject* scene);
void WyDevice_GetStats(WyDevice* d, WyStats* out);
// The function is passed as void* but is called with device, scene and arg, before anything is
// drawn.
int WyDevice_AddPreRenderCallBack(WyDevice* d, void* f, void* arg);
int WyDevice_RemovePreRenderCallBack(WyDevice* d, void* f, void* arg);
int WyDevice_SetDeviceDesc(WyDevice* d, WyDeviceDesc* r);
int WyDevice_GetDeviceDesc(WyDevice* d, WyDeviceDesc* r);
int WyDevice_SetBestTextureFormat(WyDevice* d, WyImageDesc* f);
int WyDevice_GetBestTextureFormat(WyDevice* d, WyImageDesc* f);
// Type 1 is world, 2 view and 3 projection.
int WyDevice_GetTransformationMatrix(WyDevice* d, int type, WyMatrix* m);
int WyDevice_Transform(WyDevice* d, float* out, const WyVector* in, WyObject* reference);
int WyDevice_TransformVertices(WyDevice* d, int count, WyTransformData* data, WyObject* reference);
// Null indices with a count of 0 draw the vertices in order. Lit primitives use the device's
// current material.
int WyDevice_DrawPrimitive(WyDevice* d, int type, const uint16_t* indices, int indexCount, WyDrawPrimitiveData* p);
// The nearest hit wins, and at equal depth the earlier drawn. A non-null object limits the test to
// it.
WyObject* WyDevice_Pick(WyDevice* d, int x, int y, WyIntersectionDesc* result, WyObject* object);
// Corners may come in either order. For an object spanning x 220 to 240, a selection from 230 to
// 250 finds it only with fullyInside 0.
int WyDevice_RectPick(WyDevice* d, int x1, int y1, int x2, int y2, WyArray* array, int fullyInside);

// Returns 0 without a device context, leaving the current material unchanged.
int WyMaterial_SetAsCurrent(WyObject* material, WyDevice* device);
int WyMoveable_SetRenderCallBack(WyObject* m, WyMoveableCallback f, void* arg);

int WyTexture_Create(WyObject* t, int w, int h, int bpp, int slot);
int WyTexture_Load(WyObject* t, const char* file, int slot);
int WyTexture_LoadMovie(WyObject* t, const char* file, int, int, int);
int WyTexture_Save(WyObject* t, const char* file, int slot);
int WyTexture_ReleaseSlot(WyObject* t, int slot);
int WyTexture_GetTextureDesc(WyObject* t, WyTextureDesc* d);
int WyTexture_SetTextureDesc(WyObject* t, WyTextureDesc* d);
int WyTexture_GetVideoTextureDesc(WyObject* t, WyImageDesc* d);
int WyTexture_SetAsCurrent(WyObject* t, WyDevice* d);
int WyTexture_SetPixel(WyObject* t, int x, int y, uint32_t colour, int slot);
uint32_t WyTexture_GetPixel(WyObject* t, int x, int y, int slot);
void* WyTexture_LockSurfaceDC(WyObject* t, int slot);
int WyTexture_ReleaseSurfaceDC(WyObject* t, void* dc, int slot);
int Wy3DGetTexturesInVideoMemory(WyArray* array);
}
