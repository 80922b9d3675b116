// A count of the changes to each class list of the object manager and to
// the names of its objects, for callers that keep something built from a
// class's names between calls (the file reader's index of the objects it
// may reuse by name).
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"

// Grows whenever an object of class `cid` joins or leaves the class list,
// the lists are emptied, or an object of that class is renamed. Equal
// answers at two moments mean the class's list held the same ids with the
// same names in between, barring writes through the list's pointer.
std::uint64_t QzClassListChanges(QZ_CLASSID cid);
