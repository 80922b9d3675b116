// The usual entry points of copying and deleting engine objects: the copier
// and the deletor do the work, these put the copies where the author sees
// them.
#include <cstdint>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "host/ObjectCopierDeletor.h"
#include "uikit/UIKApp.h"

namespace {

// The whole array is walked, whatever put an object there, so it is expected to hold nothing but
// fresh copies. The walk uses the array's own cursor, which stands at the end afterwards.
void AdoptAll(QzObjectArray* destination) {
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    for (destination->Reset(); !destination->EndOfList(); destination->Next()) {
        QzObject* copy = destination->GetData();
        // An entry that yields no object is passed over and the walk goes on with the next one.
        if (!copy) continue;
        if (level) level->AddObject(copy);
        if (scene) scene->AddObjectToScene(copy, 1);
        // The data word is the object's id widened to pointer size, not a pointer to the object. A
        // receiver has to cast it back to an id and look the object up.
        SendUINotification(UINotify::ObjectCreated, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(copy->GetID())));
    }
}

}  // namespace

void CopyEngineObjects(QzObjectArray* source, QzObjectArray* destination) {
    if (!source || !destination) return;
    theCUIKQzObjectCopier.CopyObjects(source, destination);
    AdoptAll(destination);
}

void CopyEngineObject(QzObject* object, QzObjectArray* destination) {
    if (!object || !destination) return;
    theCUIKQzObjectCopier.CopyObject(object, destination);
    AdoptAll(destination);
}

int DeleteEngineObjects(QzObjectArray* objects, CUIKObject* sender, int notify, int engineNotify) {
    return theCUIKQzObjectDeletor.DeleteObjects(objects, sender, notify, engineNotify);
}
