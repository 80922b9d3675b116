// How a sound placed on an entity reaches its audio source, shared by wave
// sounds and the sound manager's one-shot copies.
#pragma once

#include "Qz2/QzTypes.h"
#include "WyVector.h"

class Qz3dEntity;
namespace zsnd {
class AudioSource;
}

namespace qzsound {

// The 3D entity of the id, or null.
Qz3dEntity* EntityOf(QZ_ID id);

// Gives the source the world position of `position` (in the frame of
// `entity`, world when null), the velocity since `last` (a difference per
// frame, not divided by the frame time) and the orientation (front = the
// world direction, up = zero). `last` becomes the world position.
void PlaceSource(zsnd::AudioSource* source, Qz3dEntity* entity, const WyVector& position, const WyVector& direction,
                 WyVector& last);

}  // namespace qzsound
