// The 3D entity's small helpers around the render engine's moveable.
#pragma once

#include <cstdint>

#include "Qz2/QzRenderFunctions.h"
#include "Wy3D/Wy3DRecords.h"

class Qz3dEntity;
class QzRenderContext;

namespace qzentity {

using MoveableDesc = WyMoveableDesc;

// Moveable flag bits the entity uses.
inline constexpr std::uint32_t kMoveablePickable = 0x1, kMoveableVisible = 0x2, kMoveableRenderChannels = 0x8,
                               kMoveableInside = 0x200, kMoveableOutside = 0x400, kMoveableTransparent = 0x10000,
                               kMoveableNeverMoved = 0x40000, kMoveableLocalOnly = WYMOVEABLE_LOCALONLY;

using MoveableCallback = WyMoveableCallback;

// Sets or clears flag bits of a moveable.
inline void SetMoveableBits(WyObject* moveable, std::uint32_t bits, bool on) {
    MoveableDesc d{};
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetMoveableDesc, moveable, &d);
    d.Flags = on ? (d.Flags | bits) : (d.Flags & ~bits);
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetMoveableDesc, moveable, &d);
}

// The engine object bound to a render-engine moveable, when it is an entity.
Qz3dEntity* EntityOf(WyObject* moveable);
// The render device of a render context (null without one).
WyDevice* DeviceOf(QzRenderContext* context);

}  // namespace qzentity
