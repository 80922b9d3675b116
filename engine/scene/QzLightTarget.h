// What target cameras and target lights share: moving the target mark from
// one entity to another, and copying the target along with the object.
#pragma once

#include <cstdint>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"

namespace qztarget {

inline Qz3dEntity* EntityOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return (o && QzIsChildClassOf(o, QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

// The previous target (when it still exists) loses `mark`, the new one
// gets it; `stored` takes the new id (0 for none).
inline void MoveTarget(QZ_ID& stored, QZ_ID newId, std::uint32_t mark) {
    if (Qz3dEntity* old = EntityOf(stored)) old->SetFlags(old->GetFlags() & ~mark);
    stored = newId;
    if (Qz3dEntity* now = EntityOf(newId)) now->SetFlags(now->GetFlags() | mark);
}

// The target's own copy, named `name` + "_target" (only the suffix for a
// null name); null with QZ_OK when there is no target.
inline QZERROR CopyTarget(Qz3dEntity* target, const char* name, Qz3dEntity** copy) {
    *copy = nullptr;
    if (!target) return QZ_OK;
    std::string copyName = name ? name : "";
    copyName += "_target";
    QzObject* made = nullptr;
    const QZERROR r = target->CreateCopy(copyName.data(), &made);
    if (r != QZ_OK) return r;
    if (made && QzIsChildClassOf(made, QZCID_3DENTITY)) *copy = static_cast<Qz3dEntity*>(made);
    return QZ_OK;
}

}  // namespace qztarget
