// Calls from message posting into the scene objects. Each is defined by the
// subsystem that owns the class, as a one-line forward; while that
// subsystem is not linked in the reference is null and a body part is taken
// as belonging to no character.
#pragma once

#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

namespace qzmsglink {
// QzBodyPart::GetCharacter: the character a body part belongs to, or null.
QZ_LINKED_LATER QzObject* BodyPartGetCharacter(QzObject* bodyPart);
}  // namespace qzmsglink
