// The time lines' calls into the scene, level and behavior classes.
#include "behavior/QzTimeLinks.h"

#include "Qz2/QzBehavior.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"

namespace qzlink {

QZERROR SceneActivate(QzScene* scene, QzObject* object, int reset) {
    if (!scene) return QZERR_INVALIDPARAMETER;
    scene->Activate(object, reset);
    return QZ_OK;
}

QZERROR SceneDeActivate(QzScene* scene, QzObject* object) {
    if (!scene) return QZERR_INVALIDPARAMETER;
    scene->DeActivate(object);
    return QZ_OK;
}

QzScene* LevelGetLevelScene(QzLevel* level) { return level ? level->GetLevelScene() : nullptr; }

// Callers pass only objects of the behavior class or a derived one.
int BehaviorIsActive(QzObject* behavior) {
    return behavior ? static_cast<int>(static_cast<QzBehavior*>(behavior)->IsActive()) : 0;
}

}  // namespace qzlink
