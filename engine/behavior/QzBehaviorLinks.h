// Calls from the behavior manager into the scene objects subsystem.
//
// Each function is defined by the subsystem that owns the operation named
// in its comment, as a one-line forward. The declarations are weak: while
// that subsystem is not linked into the library the reference stays null
// and the manager skips the step.
#pragma once

#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

namespace qzbehaviorlink {

// QzCharacter::IsAutomaticProcess and QzCharacter::ProcessAnimation.
QZ_LINKED_LATER int CharacterIsAutomaticProcess(QzObject* character);
QZ_LINKED_LATER void CharacterProcessAnimation(QzObject* character, float deltaTime);

}  // namespace qzbehaviorlink

// Animates a character (class 40) whose processing is automatic; 1 when
// the animation ran.
inline int QzBehaviorAnimateCharacter(QzObject* object, QZ_CLASSID cid, float deltaTime) {
    if (cid != QZCID_CHARACTER || !qzbehaviorlink::CharacterIsAutomaticProcess ||
        !qzbehaviorlink::CharacterProcessAnimation || !qzbehaviorlink::CharacterIsAutomaticProcess(object))
        return 0;
    qzbehaviorlink::CharacterProcessAnimation(object, deltaTime);
    return 1;
}
