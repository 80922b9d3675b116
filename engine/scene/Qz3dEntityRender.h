// The render-engine calls the 3D entity makes, typed, and its small helpers.
#pragma once

#include <cstdint>

#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"

class Qz3dEntity;
class QzRenderContext;

namespace qzentity {

using MoveableDesc = WyMoveableDesc;

// Moveable flag bits the entity uses.
inline constexpr std::uint32_t kMoveablePickable = 0x1, kMoveableVisible = 0x2, kMoveableRenderChannels = 0x8,
                               kMoveableInside = 0x200, kMoveableOutside = 0x400, kMoveableTransparent = 0x10000,
                               kMoveableNeverMoved = 0x40000;

using MoveableCallback = int (*)(WyDevice*, WyMoveable*, void*);
using PFN_Wy3DCreateObject = void* (*)(std::uint32_t, const char*);
using PFN_Wy3DDeleteObject = int (*)(WyObject*);
using PFN_Wy3DGetObjectSize = int (*)(WyObject*);
using PFN_WyObject_SetQzObject = void* (*)(WyObject*, void*);
using PFN_WyMoveable_Render = int (*)(WyObject*, WyDevice*, int);
using PFN_WyMoveable_SetParent = int (*)(WyObject*, WyObject*, int);
using PFN_WyMoveable_GetParent = WyObject* (*)(WyObject*);
using PFN_WyMoveable_AddChild = int (*)(WyObject*, WyObject*, int);
using PFN_WyMoveable_RemoveChild = int (*)(WyObject*, WyObject*);
using PFN_WyMoveable_GetChildrenCount = int (*)(WyObject*);
using PFN_WyMoveable_GetChild = WyObject* (*)(WyObject*, int);
using PFN_WyMoveable_SetMesh = WyObject* (*)(WyObject*, WyObject*);
using PFN_WyMoveable_RayIntersection = int (*)(WyObject*, WyVector*, WyVector*, WyIntersectionDesc*, WyObject*);
using PFN_WyMoveable_SetLocalMatrix = int (*)(WyObject*, WyMatrix*, int);
using PFN_WyMoveable_GetLocalMatrix = void (*)(WyObject*, WyMatrix*);
using PFN_WyMoveable_SetWorldMatrix = int (*)(WyObject*, WyMatrix*, int);
using PFN_WyMoveable_GetWorldMatrix = void (*)(WyObject*, WyMatrix*);
using PFN_WyMoveable_GetInverseWorldMatrix = void (*)(WyObject*, WyMatrix*);
using PFN_WyMoveable_GetRadius = float (*)(WyObject*);
using PFN_WyMoveable_GetBaryCenter = int (*)(WyObject*, WyVector*);
using PFN_WyMoveable_GetBoundingBox = int (*)(WyObject*, WyBbox*, int);
using PFN_WyMoveable_SetBoundingBox = int (*)(WyObject*, WyBbox*, int);
using PFN_WyMoveable_GetHierarchicalBox = int (*)(WyObject*, WyBbox*, int);
using PFN_WyMoveable_AddPreRenderCallBack = int (*)(WyObject*, const char*, MoveableCallback, void*);
using PFN_WyMoveable_AddPostRenderCallBack = int (*)(WyObject*, const char*, MoveableCallback, void*);
using PFN_WyMoveable_RemovePreRenderCallBack = void* (*)(WyObject*, const char*);
using PFN_WyMoveable_RemovePostRenderCallBack = void* (*)(WyObject*, const char*);
using PFN_WyMoveable_SetRenderCallBack = int (*)(WyObject*, MoveableCallback, void*);
using PFN_WyMoveable_RemoveRenderCallBack = int (*)(WyObject*);
using PFN_WyMoveable_IsInViewFrustrum = int (*)(WyObject*, WyDevice*);
using PFN_WyMoveable_IsInViewFrustrumHierarchic = int (*)(WyObject*, WyDevice*);
using PFN_WyMoveable_SetMoveableDesc = int (*)(WyObject*, MoveableDesc*);
using PFN_WyMoveable_GetMoveableDesc = int (*)(WyObject*, MoveableDesc*);

// The engine object bound to a render-engine moveable, when it is an entity.
Qz3dEntity* EntityOf(WyObject* moveable);
// The render device of a render context (null without one).
WyDevice* DeviceOf(QzRenderContext* context);

}  // namespace qzentity

// The bound render-engine function `name`, typed; null when none is bound.
#define RF(name) QzRenderFn<qzentity::PFN_##name>(QZRF_##name)
