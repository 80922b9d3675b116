// Small helpers shared by the animation, keyed animation, character, body
// part, entity and curve sources.
#pragma once

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"

namespace qzanim {

inline Qz3dEntity* AsEntity(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

inline QzMesh* AsMesh(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_MESH)) ? static_cast<QzMesh*>(o) : nullptr;
}

inline QzAnimation* AsAnimation(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_ANIMATION)) ? static_cast<QzAnimation*>(o) : nullptr;
}

inline QzKeyedAnimation* AsKeyed(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_KEYEDANIMATION)) ? static_cast<QzKeyedAnimation*>(o) : nullptr;
}

// Body parts, characters and object animations are matched on their exact
// class.
inline QzBodyPart* AsBodyPart(QzObject* o) {
    return (o && o->GetClassID() == QZCID_BODYPART) ? static_cast<QzBodyPart*>(o) : nullptr;
}

inline QzCharacter* AsCharacter(QzObject* o) {
    return (o && o->GetClassID() == QZCID_CHARACTER) ? static_cast<QzCharacter*>(o) : nullptr;
}

inline QzObjectAnimation* AsObjectAnimation(QzObject* o) {
    return (o && o->GetClassID() == QZCID_OBJECTANIMATION) ? static_cast<QzObjectAnimation*>(o) : nullptr;
}

// The list replaced by the one the chunk holds, less the objects that no
// longer exist.
inline void ReadObjectList(QzStateChunk* chunk, QzObjectArray* list, QZ_CLASSID holds) {
    list->Clear();
    chunk->ReadObjectArray(list, holds);
    list->Check();
}

}  // namespace qzanim
