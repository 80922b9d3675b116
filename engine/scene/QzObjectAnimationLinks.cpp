// The core's link points into object animations.
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "core/QzFileLinks.h"

// Walks the whole list and gives each named object animation that has no 3D entity yet the entity
// of the same name, if one is found; existing links, unnamed animations, null entries and other
// classes are passed over.
void qzfilelink::AttachLoadedAnimations(QzObjectArray* objects) {
    if (!objects) return;
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        if (!o || o->GetClassID() != QZCID_OBJECTANIMATION) continue;
        auto* animation = static_cast<QzObjectAnimation*>(o);
        const char* name = animation->GetName();
        if (animation->Get3dEntity() || !name || !*name) continue;
        QzObject* entity = QzGetObjectByNameAndParentClass(name, QZCID_3DENTITY, nullptr);
        if (entity) animation->Set3dEntity(static_cast<Qz3dEntity*>(entity));
    }
}
