// Calls from the composition file writer and reader into subsystems built
// on top of the engine core (behaviors, behavioral objects, scene objects,
// the plug-in manager's load modes).
//
// Each function is defined by the subsystem that owns the operation named
// in its comment. The declarations are weak: while the owning subsystem is
// not linked into the library the reference stays null and the file code
// skips that step, as it would for a file holding no such object.
#pragma once

#include <cstdint>

#include "Qz2/QzFile.h"
#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

// Name-clash rules of loads, owned by the load and save plug-in manager.
QZ_LINKED_LATER QZ_LOADMODE QzLoadVerifyObjectUnicity(char* name, QZ_CLASSID cid, char* newName, QzObject** existing);
QZ_LINKED_LATER void QzSetAutomaticLoadMode(QZ_LOADMODE others, QZ_LOADMODE entities3d, QZ_LOADMODE meshes,
                                            QZ_LOADMODE spritesMaterialsTextures);
QZ_LINKED_LATER void QzSetUserLoadCallback(QzUserLoadCallback callback, void* data);

namespace qzfilelink {

// Behaviors (class 8): when the behavior has an owner, `maskBit` in its
// callback mask and a callback function, calls it with `message` under the
// fault translator and reports failures with ReportBehaviorError.
QZ_LINKED_LATER void BehaviorSaveCallback(QzObject* behavior, int message, std::uint32_t maskBit);
QZ_LINKED_LATER std::uint32_t BehaviorGetFlags(QzObject* behavior);   // QzBehavior::GetFlags
QZ_LINKED_LATER std::uint32_t BehaviorGetType(QzObject* behavior);    // QzBehavior::GetType

// Behavioral objects (class 19 and derived).
QZ_LINKED_LATER std::uint32_t BeObjectGetFlags(QzObject* object);     // behavioral-object flags
// QzBeObject::FixBehaviorLists; answers 1 when older lists were converted.
QZ_LINKED_LATER int BeObjectFixBehaviorLists(QzObject* object);

// Characters and body parts, for files written before characters listed
// their body parts.
QZ_LINKED_LATER int CharacterGetBodyPartCount(QzObject* character);
QZ_LINKED_LATER QzObject* CharacterGetFloorReferenceObject(QzObject* character);
QZ_LINKED_LATER void CharacterSetFloorReferenceObject(QzObject* character, QzObject* object);
QZ_LINKED_LATER QZERROR CharacterAddBodyPart(QzObject* character, QzObject* bodyPart);
QZ_LINKED_LATER void CharacterFindFloorReferenceObject(QzObject* character);
QZ_LINKED_LATER QzObject* BodyPartGetCharacter(QzObject* bodyPart);

// Render-engine objects held by scene objects (null when they hold none):
// QzMesh::GetWyMesh, QzMaterial::GetWyMaterial, QzTexture::GetWyTexture,
// QzSprite3D::GetWySprite3D, QzLight::GetWyLight, Qz3dEntity::GetWyMoveable
// and QzSprite::GetWySprite.
QZ_LINKED_LATER void* MeshGetWyMesh(QzObject* mesh);
QZ_LINKED_LATER void* MaterialGetWyMaterial(QzObject* material);
QZ_LINKED_LATER void* TextureGetWyTexture(QzObject* texture);
QZ_LINKED_LATER void* Sprite3DGetWySprite3D(QzObject* sprite);
QZ_LINKED_LATER void* LightGetWyLight(QzObject* light);
QZ_LINKED_LATER void* EntityGetWyMoveable(QzObject* entity);
QZ_LINKED_LATER void* SpriteGetWySprite(QzObject* sprite);

// Object animations of a load with flags 1: attaches each animation
// without entity to the first 3D entity bearing its name.
QZ_LINKED_LATER void AttachLoadedAnimations(QzObjectArray* objects);

}  // namespace qzfilelink
