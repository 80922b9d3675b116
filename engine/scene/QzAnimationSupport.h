// Small helpers shared by the animation, keyed animation, character and
// body part sources.
#pragma once

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"

class QzKeyedAnimation;
class QzObjectAnimation;
class QzBodyPart;
class QzCharacter;
class QzAnimation;

namespace qzanim {

inline Qz3dEntity* AsEntity(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

}  // namespace qzanim
