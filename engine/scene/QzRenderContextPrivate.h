// Render-engine helpers of the render contexts.
#pragma once

#include <cstdint>
#include <cstring>

#include "Qz2/QzRenderFunctions.h"
#include "Wy3D/Wy3DRecords.h"

struct QZRECT;

namespace qzrender {

// The engine object bound to a render-engine object, or null.
QzObject* EngineObjectOf(WyObject* object);

// The device's description; false (and a zeroed description) when it
// cannot be read.
inline bool ReadDevice(WyDevice* device, WyDeviceDesc* desc) {
    std::memset(desc, 0, sizeof *desc);
    return device && QzRenderCall(&Wy3DFunctionTable::WyDevice_GetDeviceDesc, device, desc);
}

inline void WriteDevice(WyDevice* device, WyDeviceDesc* desc) {
    QzRenderCall(&Wy3DFunctionTable::WyDevice_SetDeviceDesc, device, desc);
}

}  // namespace qzrender
