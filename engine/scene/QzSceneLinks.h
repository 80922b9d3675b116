// What scene objects ask of the render contexts before those are linked in.
#pragma once

#include "Qz2/QzRenderEngine.h"

class QzRenderContext;
struct WyDevice;

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

namespace qzscenelink {

// The render context's render-engine device (QzRenderContext::GetDevice);
// defined by the render contexts. While they are not linked in, scene
// objects draw and upload with no device.
QZ_LINKED_LATER WyObject* RenderContextGetDevice(QzRenderContext* context);

inline WyObject* RenderContextDevice(QzRenderContext* context) {
    return (context && RenderContextGetDevice) ? RenderContextGetDevice(context) : nullptr;
}

// The same device as the render engine's device handle.
inline WyDevice* RenderContextWyDevice(QzRenderContext* context) {
    return reinterpret_cast<WyDevice*>(RenderContextDevice(context));
}

}  // namespace qzscenelink
