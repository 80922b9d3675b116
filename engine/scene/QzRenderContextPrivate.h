// The render-engine calls of the render contexts, typed.
#pragma once

#include <cstdint>
#include <cstring>

#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"

struct QZRECT;

namespace qzrender {

using PFN_Wy3DCreateObject = void* (*)(std::uint32_t, const char*);
using PFN_Wy3DDeleteObject = int (*)(WyObject*);
using PFN_Wy3DGetObjectSize = int (*)(WyObject*);
using PFN_WyObject_SetQzObject = void* (*)(WyObject*, void*);
using PFN_WyObject_GetQzObject = void* (*)(WyObject*);
using PFN_WyObject_GetName = const char* (*)(WyObject*);
using PFN_WyMaterial_SetAsCurrent = int (*)(WyObject*, WyDevice*);
using PFN_WyDevice_CreateDevice = int (*)(WyDevice*, int, void*, int, int);
using PFN_WyDevice_CreateFullScreenDevice = int (*)(WyDevice*, int, void*, int, int, int);
using PFN_WyDevice_CreateDeviceOnTexture = int (*)(WyDevice*, WyObject*, int, int, int, int);
using PFN_WyDevice_GetTargetTexture = WyObject* (*)(WyDevice*);
using PFN_WyDevice_ResizeDevice = int (*)(WyDevice*, int, int);
using PFN_WyDevice_GoFullScreen = int (*)(WyDevice*, int, int, int, int);
using PFN_WyDevice_StopFullScreen = int (*)(WyDevice*);
using PFN_WyDevice_PrepareBackground = int (*)(WyDevice*, WyObject*);
using PFN_WyDevice_Clear = int (*)(WyDevice*, int, int);
using PFN_WyDevice_DrawScene = int (*)(WyDevice*, WyObject*);
using PFN_WyDevice_BackToFront = int (*)(WyDevice*, int, int, int);
using PFN_WyDevice_GetStats = void (*)(WyDevice*, WyStats*);
using PFN_WyDevice_Transform = int (*)(WyDevice*, float*, const WyVector*, WyObject*);
using PFN_WyDevice_TransformVertices = int (*)(WyDevice*, int, WyTransformData*, WyObject*);
using PFN_WyDevice_AddPreRenderCallBack = int (*)(WyDevice*, void*, void*);
using PFN_WyDevice_RemovePreRenderCallBack = int (*)(WyDevice*, void*, void*);
using PFN_WyDevice_AddPostRenderCallBack = int (*)(WyDevice*, void*, void*);
using PFN_WyDevice_RemovePostRenderCallBack = int (*)(WyDevice*, void*, void*);
using PFN_WyDevice_Pick = WyObject* (*)(WyDevice*, int, int, WyIntersectionDesc*, WyObject*);
using PFN_WyDevice_RectPick = int (*)(WyDevice*, int, int, int, int, WyArray*, int);
using PFN_WyDevice_SetState = int (*)(WyDevice*, int, std::uint32_t);
using PFN_WyDevice_GetState = int (*)(WyDevice*, int, std::uint32_t*);
using PFN_WyDevice_SetDeviceDesc = int (*)(WyDevice*, WyDeviceDesc*);
using PFN_WyDevice_GetDeviceDesc = int (*)(WyDevice*, WyDeviceDesc*);
using PFN_WyDevice_SetBestTextureFormat = int (*)(WyDevice*, WyImageDesc*);
using PFN_WyDevice_GetBestTextureFormat = int (*)(WyDevice*, WyImageDesc*);
using PFN_WyDevice_DrawPrimitive = int (*)(WyDevice*, int, const std::uint16_t*, int, WyDrawPrimitiveData*);
using PFN_WyDevice_SetTransformationMatrix = int (*)(WyDevice*, int, WyMatrix*);
using PFN_WyDevice_GetTransformationMatrix = int (*)(WyDevice*, int, WyMatrix*);
using PFN_WyDevice_CopyBuffer = int (*)(WyDevice*, QZRECT*, int, WyImageDesc*, void*, int);
using PFN_WyDevice_LockBackBuffer = void* (*)(WyDevice*, int, WyImageDesc*, int);
using PFN_WyDevice_FlushSprites = int (*)(WyDevice*);
using PFN_WyScene_AttachObject = int (*)(WyObject*, WyObject*);
using PFN_WyScene_DetachObject = int (*)(WyObject*, WyObject*);
using PFN_WyScene_DetachAll = int (*)(WyObject*);
using PFN_WyScene_GetBoundingBox = int (*)(WyObject*, WyBbox*);
using PFN_WyScene_GetCamera = WyObject* (*)(WyObject*);
using PFN_WyScene_GetBackgroundMaterial = WyObject* (*)(WyObject*);
using PFN_WyScene_SetSceneDesc = int (*)(WyObject*, WySceneDesc*);
using PFN_WyScene_GetSceneDesc = int (*)(WyObject*, WySceneDesc*);

// The engine object bound to a render-engine object, or null.
QzObject* EngineObjectOf(WyObject* object);

}  // namespace qzrender

// The bound render-engine function `name`, typed; null when none is bound.
#define RCF(name) QzRenderFn<qzrender::PFN_##name>(QZRF_##name)

namespace qzrender {

// The device's description; false (and a zeroed description) when it
// cannot be read.
inline bool ReadDevice(WyDevice* device, WyDeviceDesc* desc) {
    std::memset(desc, 0, sizeof *desc);
    auto get = RCF(WyDevice_GetDeviceDesc);
    return device && get && get(device, desc);
}

inline void WriteDevice(WyDevice* device, WyDeviceDesc* desc) {
    if (auto set = RCF(WyDevice_SetDeviceDesc)) set(device, desc);
}

}  // namespace qzrender
