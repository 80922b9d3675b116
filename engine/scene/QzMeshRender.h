// Private helpers of the mesh sources: the render context's device and
// stride-stepped array access.
#pragma once

#include <cstdint>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderFunctions.h"

struct WyObject;
struct WyDevice;
class QzMaterial;

namespace qzmesh {

// The render context's device as the render engine's device handle, null
// without a context.
inline WyDevice* ContextWyDevice(QzRenderContext* context) {
    return context ? reinterpret_cast<WyDevice*>(context->GetDevice()) : nullptr;
}

// Element `index` of an array whose records are `stride` bytes apart.
template <typename T, typename P>
inline T* At(P* base, std::uint32_t stride, int index) {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(const_cast<void*>(static_cast<const void*>(base))) +
                                static_cast<std::size_t>(stride) * index);
}

// One of the vertex array getters of the render engine; the stride is 0
// when no array comes back.
inline void* ArrayPtr(WyObject* mesh, PFN_WyMesh_GetPositionsPtr Wy3DFunctionTable::*getter, std::uint32_t* stride) {
    int s = 0;
    void* p = mesh ? QzRenderCall(getter, mesh, &s) : nullptr;
    if (stride) *stride = p ? static_cast<std::uint32_t>(s) : 0;
    return p;
}

WyObject* MaterialHandle(QzMaterial* material);
QzMaterial* MaterialOf(const void* handle);

}  // namespace qzmesh
