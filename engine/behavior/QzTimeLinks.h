// Calls from the time lines into the scene and behavior subsystems.
//
// Each is a one-line forward to the class in its comment (QzTimeLinks.cpp),
// kept as a link point so that test programs can stand in for scenes,
// levels and behaviors. The declarations are weak: were the forwards not
// linked in, the time line would skip the call (an activation does nothing,
// a blocking script keeps waiting).
#pragma once

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

namespace qzlink {

QZ_LINKED_LATER QZERROR SceneActivate(QzScene* scene, QzObject* object, int reset);  // QzScene::Activate
QZ_LINKED_LATER QZERROR SceneDeActivate(QzScene* scene, QzObject* object);           // QzScene::DeActivate
QZ_LINKED_LATER QzScene* LevelGetLevelScene(QzLevel* level);                         // QzLevel::GetLevelScene
QZ_LINKED_LATER int BehaviorIsActive(QzObject* behavior);                            // QzBehavior::IsActive

}  // namespace qzlink
