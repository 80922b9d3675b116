// What the level manager's sources ask of engine objects: their class, their
// name, an id carried in a tree or list item's word.
#pragma once

#include <cstdint>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"

inline bool IsA(QzObject* o, QZ_CLASSID cid) { return o && QzIsChildClassOf(o, cid); }

inline void* IdWord(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

// The object's name; "" for none.
inline const char* NameOf(QzObject* o) { return o && o->GetName() ? o->GetName() : ""; }

inline bool IsScript(QzBehavior* b) { return b && (b->GetType() & QZBEHAVIOR_TYPE_SCRIPT) != 0; }
