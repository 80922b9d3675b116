// Render-engine object calls shared by the material and the texture.
#pragma once

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderFunctions.h"

namespace qzscene {

// Render-engine class ids of the objects these scene objects hold.
inline constexpr std::uint32_t kRenderTextureClass = 0x401;
inline constexpr std::uint32_t kRenderMaterialClass = 0x801;

// The render context's device, null without a context.
inline WyDevice* ContextDevice(QzRenderContext* context) { return context ? context->GetWyDevice() : nullptr; }

inline WyObject* CreateRenderObject(std::uint32_t cid, const char* name) {
    return static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, cid, name));
}

inline void LinkRenderObject(WyObject* object, QzObject* owner) {
    if (object) QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, object, owner);
}

inline void DeleteRenderObject(WyObject* object) {
    if (object) QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteObject, object);
}

inline int RenderObjectSize(WyObject* object) {
    return object ? QzRenderCall(&Wy3DFunctionTable::Wy3DGetObjectSize, object) : 0;
}

}  // namespace qzscene
