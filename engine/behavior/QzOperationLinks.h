// Calls from the built-in operations into the scene-object classes and
// the render contexts: 3D and 2D entities, meshes, curves, lights, cameras,
// materials, textures, sprites, animations, characters, groups and data
// arrays.
//
// Each is defined by the subsystem that owns the class, as a one-line
// forward to the operation named in its comment. The declarations are weak:
// while that subsystem is not linked into the library the reference stays
// null and the rows needing it leave their output unchanged. The rows check
// an object's class before calling, so every call receives an object of
// the class its comment names.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "win/windef.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzObject;
class QzObjectArray;
struct WyVector;
struct Wy2DVector;
struct WyMatrix;
struct WyBbox;
struct WyColor;

namespace qzoplink {

// 3D entities (class 33 and derived).
QZ_LINKED_LATER void EntityGetPosition(QzObject* e, WyVector* pos, QzObject* ref);      // Qz3dEntity::GetPosition
QZ_LINKED_LATER void EntityGetOrientation(QzObject* e, WyVector* dir, WyVector* up, WyVector* right,
                                          QzObject* ref);                                 // GetOrientation
QZ_LINKED_LATER void EntityGetScale(QzObject* e, WyVector* scale);                      // GetScale
QZ_LINKED_LATER void EntityGetBaryCenter(QzObject* e, WyVector* center);                // GetBaryCenter
QZ_LINKED_LATER float EntityGetRadius(QzObject* e);                                     // GetRadius
QZ_LINKED_LATER void EntityGetBoundingBox(QzObject* e, WyBbox* box, int local);         // GetBoundingBox
QZ_LINKED_LATER void EntityGetLocalMatrix(QzObject* e, WyMatrix* m);                    // GetLocalMatrix
QZ_LINKED_LATER void EntityGetWorldMatrix(QzObject* e, WyMatrix* m);                    // GetWorldMatrix
QZ_LINKED_LATER void EntityGetInverseWorldMatrix(QzObject* e, WyMatrix* m);             // GetInverseWorldMatrix
QZ_LINKED_LATER void EntityTransform(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref);
QZ_LINKED_LATER void EntityTransformVector(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref);
QZ_LINKED_LATER void EntityInverseTransform(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref);
QZ_LINKED_LATER void EntityInverseTransformVector(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref);
QZ_LINKED_LATER int EntityIsVisible(QzObject* e);                                       // IsVisible
QZ_LINKED_LATER QzObject* EntityGetCurrentMesh(QzObject* e);                            // GetCurrentMesh
QZ_LINKED_LATER void EntityGetChildren(QzObject* e, QzObjectArray* array);              // GetChildren (appends)
QZ_LINKED_LATER int EntityGetAnimationCount(QzObject* e);                               // GetAnimationCount
QZ_LINKED_LATER QzObject* EntityGetAnimation(QzObject* e, int index);                   // GetAnimation
QZ_LINKED_LATER void Sprite3DGetSize(QzObject* sprite, float* width, float* height);    // QzSprite3D::GetSize
QZ_LINKED_LATER QzObject* BodyPartGetCharacter(QzObject* part);                         // QzBodyPart::GetCharacter

// Meshes (class 32).
QZ_LINKED_LATER int MeshGetVertexCount(QzObject* mesh);
QZ_LINKED_LATER void MeshGetVertexPosition(QzObject* mesh, int index, WyVector* pos);
QZ_LINKED_LATER void MeshGetLocalBox(QzObject* mesh, WyBbox* box);
QZ_LINKED_LATER void MeshComputeMaterialList(QzObject* mesh, QzObjectArray* array);    // clears, then fills

// 2D entities (class 27), positions and sizes in pixels.
QZ_LINKED_LATER void Entity2dGetPosition(QzObject* e, int* x, int* y);
QZ_LINKED_LATER void Entity2dGetSize(QzObject* e, int* width, int* height);
QZ_LINKED_LATER int Entity2dIsVisible(QzObject* e);
QZ_LINKED_LATER const char* SpriteTextGetText(QzObject* sprite);                        // QzSpriteText::GetText
QZ_LINKED_LATER int SpriteGetSlotCount(QzObject* sprite);                               // QzSprite::GetSlotCount

// Curves (class 43) and 2D curves (class 14).
QZ_LINKED_LATER float CurveGetLength(QzObject* curve);
QZ_LINKED_LATER void CurveGetPos(QzObject* curve, float t, WyVector* pos, QzObject* ref);
QZ_LINKED_LATER QzObject* CurveGetControlPoint(QzObject* curve, int index);
QZ_LINKED_LATER float Curve2dGetLength(QzObject* curve);
QZ_LINKED_LATER float Curve2dGetY(QzObject* curve, float x);
QZ_LINKED_LATER void Curve2dGetPos(QzObject* curve, float t, Wy2DVector* pos);

// Lights (38, 39), cameras (34, 35), materials (30), textures (31),
// animations (16).
QZ_LINKED_LATER float LightGetRange(QzObject* light);
QZ_LINKED_LATER std::uint32_t LightGetColor(QzObject* light);                          // packed 0xAARRGGBB
QZ_LINKED_LATER QzObject* TargetLightGetTarget(QzObject* light);
QZ_LINKED_LATER float CameraGetFov(QzObject* camera);
QZ_LINKED_LATER QzObject* TargetCameraGetTarget(QzObject* camera);
QZ_LINKED_LATER void MaterialGetDiffuse(QzObject* material, WyColor* color);
QZ_LINKED_LATER void MaterialGetAmbient(QzObject* material, WyColor* color);
QZ_LINKED_LATER void MaterialGetSpecular(QzObject* material, WyColor* color);
QZ_LINKED_LATER void MaterialGetEmissive(QzObject* material, WyColor* color);
QZ_LINKED_LATER int TextureGetWidth(QzObject* texture);
QZ_LINKED_LATER int TextureGetHeight(QzObject* texture);
QZ_LINKED_LATER int TextureGetSlotCount(QzObject* texture);
QZ_LINKED_LATER float AnimationGetLength(QzObject* animation);

// Characters (40).
QZ_LINKED_LATER QzObject* CharacterGetRootBodyPart(QzObject* character);
QZ_LINKED_LATER int CharacterGetBodyPartCount(QzObject* character);
QZ_LINKED_LATER QzObject* CharacterGetBodyPart(QzObject* character, int index);
QZ_LINKED_LATER int CharacterGetAnimationCount(QzObject* character);
QZ_LINKED_LATER QzObject* CharacterGetAnimation(QzObject* character, int index);

// Groups (23) and data arrays (52).
QZ_LINKED_LATER int GroupGetObjectCount(QzObject* group);
QZ_LINKED_LATER QzObject* GroupGetObjectA(QzObject* group, int index);
QZ_LINKED_LATER int DataArrayGetLineCount(QzObject* array);

// Render contexts, found through the kernel's render-context link points.
QZ_LINKED_LATER int RenderContextGetWidth(QzObject* context);
QZ_LINKED_LATER int RenderContextGetHeight(QzObject* context);
QZ_LINKED_LATER HWND RenderContextGetWindowHandle(QzObject* context);
// The point a (in the frame of `entity`, world when null) to screen
// coordinates of the context.
QZ_LINKED_LATER void RenderContextTransform(QzObject* context, WyVector* r, const WyVector* a, QzObject* entity);
// QzRenderContext::Pick at client point (x, y): the 3D object picked, and in
// `entity2d` the id of the 2D entity the pick record names (0 for none).
QZ_LINKED_LATER QzObject* RenderContextPick(QzObject* context, int x, int y, QZ_ID* entity2d);

}  // namespace qzoplink
