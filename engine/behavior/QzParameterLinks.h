// Calls from the parameters into subsystems built beside them (behaviors,
// the message and attribute managers' type tables, the input manager's key
// names, 2D curves).
//
// Each function is defined by the subsystem that owns the operation named
// in its comment, as a one-line forward. The declarations are weak: while
// that subsystem is not linked into the library the reference stays null
// and the parameters take the answer of "nothing known" (no owner, type 0,
// no name, no curve).
#pragma once

#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

namespace qzparamlink {

// QzBehavior::GetOwner: the id of the behavioral object a behavior applies
// to, 0 for none.
QZ_LINKED_LATER QZ_ID BehaviorGetOwnerId(QzObject* behavior);
// QzMessageManager::AddMessageType and GetMessageTypeName.
QZ_LINKED_LATER int MessageAddType(const char* name);
QZ_LINKED_LATER const char* MessageGetTypeName(int type);
// QzAttributeManager::GetAttributeTypeByName and GetAttributeNameByType.
QZ_LINKED_LATER int AttributeGetTypeByName(const char* name);
QZ_LINKED_LATER const char* AttributeGetNameByType(int type);
// QzInputManager::GetKeyName: the key's name written into `buffer`; the
// text length, 0 or less when the key has no name.
QZ_LINKED_LATER int InputGetKeyName(int scanCode, char* buffer);
// CreateQz2dCurve: a new 2D curve object.
QZ_LINKED_LATER QzObject* Create2dCurve(const char* name);

}  // namespace qzparamlink
