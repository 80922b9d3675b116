// Calls from message delivery into the classes that group or own behavioral
// objects. Each is defined by the subsystem that owns the class, as a
// one-line forward; while that subsystem is not linked in the reference is
// null and delivery treats the object as having no members (no character).
#pragma once

#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

namespace qzmsglink {
// QzGroup::GetObjectCount and QzGroup::GetObjectA.
QZ_LINKED_LATER int GroupGetObjectCount(QzObject* group);
QZ_LINKED_LATER QzObject* GroupGetObject(QzObject* group, int index);
// QzBodyPart::GetCharacter: the character a body part belongs to, or null.
QZ_LINKED_LATER QzObject* BodyPartGetCharacter(QzObject* bodyPart);
}  // namespace qzmsglink
