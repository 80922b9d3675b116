// The scene layer's answers to what the kernel asks of it (see
// core/QzSceneServices.h), installed while the library loads. Each answer
// is defined beside the class it forwards to, in the file named with its
// group. Test programs derive their stand-ins from this class and answer
// only the calls they observe (see core/QzStandIn.h).
#pragma once

#include "core/QzSceneServices.h"

// Gives the kernel one object through which it reaches render contexts, entities, characters,
// meshes, sprites, curves, lights, cameras, materials and textures. Objects travel as plain
// QzObject pointers, so a caller needs no scene class types, and larger results come back through
// output pointers or arrays the caller supplies. The class declares no data members, so a call
// carries its whole context in its arguments. Each method overrides a virtual function of
// QzSceneServices, which means a signature changed on one side alone stops compiling.
class QzSceneSubsystem : public QzSceneServices {
public:
    // Render manager and render contexts (QzRenderManager.cpp).
    int RenderContextCount() override;
    QzObject* GetRenderContext(int index) override;
    void RenderManagerClearAll() override;
    // The subject is named by id and class id, not by pointer, so a notice can be sent by a caller
    // that holds no pointer to the object.
    int RenderManagerNotify(int kind, QZ_ID id, QZ_CLASSID cid) override;
    void RenderManagerRemoveTargetContexts() override;
    void RenderContextClearCallbacks(QzObject* context) override;
    QzObject* RenderContextTargetTexture(QzObject* context) override;
    QzObject* RenderContextViewpoint(QzObject* context) override;
    QzObject* RenderContextBackgroundMaterial(QzObject* context) override;
    void RenderContextAddObject(QzObject* context, QzObject* object) override;
    void RenderContextRemoveObject(QzObject* context, QzObject* object) override;
    int RenderContextGetWidth(QzObject* context) override;
    int RenderContextGetHeight(QzObject* context) override;
    HWND RenderContextGetWindowHandle(QzObject* context) override;
    // The result comes before the input, as in the entity transforms below. The compiler catches
    // swapped vectors when the input is const; with two plain WyVector pointers the swap compiles.
    void RenderContextTransform(QzObject* context, WyVector* r, const WyVector* a, QzObject* entity) override;
    // Can report two things at once: the picked object as the return value and the id of a 2D
    // entity through the last argument.
    QzObject* RenderContextPick(QzObject* context, int x, int y, QZ_ID* entity2d) override;

    // Render-engine objects (QzSceneSubsystem.cpp).
    void* GetWyObject(QzObject* object) override;

    // 3D entities (Qz3dEntityState.cpp; Sprite3DGetSize in QzSpriteServices.cpp).
    QzObject* EntityGetParent(QzObject* entity) override;
    void EntitySetReferencePlace(QzObject* entity, QzObject* place) override;
    int EntityGetBoundingBox(QzObject* entity, WyBbox* box, int local) override;
    void EntityGetPosition(QzObject* entity, WyVector* position, QzObject* reference) override;
    // The three axes share one type, so a caller that mixes up the order of dir, up and right gets
    // no compile error.
    void EntityGetOrientation(QzObject* entity, WyVector* dir, WyVector* up, WyVector* right,
                              QzObject* reference) override;
    void EntityGetScale(QzObject* entity, WyVector* scale) override;
    void EntityGetBaryCenter(QzObject* entity, WyVector* center) override;
    float EntityGetRadius(QzObject* entity) override;
    void EntityGetLocalMatrix(QzObject* entity, WyMatrix* m) override;
    void EntityGetWorldMatrix(QzObject* entity, WyMatrix* m) override;
    void EntityGetInverseWorldMatrix(QzObject* entity, WyMatrix* m) override;
    // This call and the three after it have the same parameter list. Choosing the wrong one
    // compiles, so check both the direction and the point or vector form when editing a call.
    void EntityTransform(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) override;
    void EntityTransformVector(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) override;
    void EntityInverseTransform(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) override;
    void EntityInverseTransformVector(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) override;
    int EntityIsVisible(QzObject* entity) override;
    QzObject* EntityGetCurrentMesh(QzObject* entity) override;
    // Children arrive together in the caller's array, while animations are fetched one at a time
    // by count and index.
    void EntityGetChildren(QzObject* entity, QzObjectArray* array) override;
    int EntityGetAnimationCount(QzObject* entity) override;
    QzObject* EntityGetAnimation(QzObject* entity, int index) override;
    // Sizes are floats here, while Entity2dGetSize answers in ints.
    void Sprite3DGetSize(QzObject* sprite, float* width, float* height) override;

    // Characters and animations (QzCharacterState.cpp; BodyPartGetCharacter in QzBodyPart.cpp).
    QzObject* BodyPartGetCharacter(QzObject* bodyPart) override;
    int CharacterIsAutomaticProcess(QzObject* character) override;
    void CharacterProcessAnimation(QzObject* character, float deltaTime) override;
    void CharacterFlushSecondaryAnimations(QzObject* character) override;
    int CharacterGetBodyPartCount(QzObject* character) override;
    QzObject* CharacterGetBodyPart(QzObject* character, int index) override;
    QzObject* CharacterGetRootBodyPart(QzObject* character) override;
    int CharacterGetAnimationCount(QzObject* character) override;
    QzObject* CharacterGetAnimation(QzObject* character, int index) override;
    QzObject* CharacterGetFloorReferenceObject(QzObject* character) override;
    void CharacterSetFloorReferenceObject(QzObject* character, QzObject* object) override;
    // The one call in this class that answers with a QZERROR. Compare it with QZ_OK; a plain truth
    // test, as used on the int answers, would not fit.
    QZERROR CharacterAddBodyPart(QzObject* character, QzObject* bodyPart) override;
    void CharacterFindFloorReferenceObject(QzObject* character) override;
    float AnimationGetLength(QzObject* animation) override;
    // Takes a list of objects and no character, so the characters concerned have to be found from
    // the list itself.
    void AttachLoadedAnimations(QzObjectArray* objects) override;

    // Meshes (QzMesh.cpp).
    int MeshGetFaceCount(QzObject* mesh) override;
    int MeshGetModifierVertexCount(QzObject* mesh) override;
    int MeshGetVertexCount(QzObject* mesh) override;
    void MeshGetVertexPosition(QzObject* mesh, int index, WyVector* position) override;
    void MeshGetLocalBox(QzObject* mesh, WyBbox* box) override;
    void MeshComputeMaterialList(QzObject* mesh, QzObjectArray* array) override;

    // 2D entities and sprites (QzSpriteServices.cpp).
    void Entity2dGetPosition(QzObject* entity, int* x, int* y) override;
    void Entity2dGetSize(QzObject* entity, int* width, int* height) override;
    int Entity2dIsVisible(QzObject* entity) override;
    const char* SpriteTextGetText(QzObject* sprite) override;
    int SpriteGetSlotCount(QzObject* sprite) override;

    // Curves (QzCurve.cpp) and 2D curves (Qz2dCurve.cpp).
    float CurveGetLength(QzObject* curve) override;
    void CurveGetPos(QzObject* curve, float t, WyVector* position, QzObject* reference) override;
    QzObject* CurveGetControlPoint(QzObject* curve, int index) override;
    float Curve2dGetLength(QzObject* curve) override;
    // Takes an x, while Curve2dGetPos takes a parameter t. Both are floats, so passing one for the
    // other goes unnoticed by the compiler.
    float Curve2dGetY(QzObject* curve, float x) override;
    // Unlike CurveGetPos there is no reference object, and the position is a two-component vector.
    void Curve2dGetPos(QzObject* curve, float t, Wy2DVector* position) override;
    // Needs no existing object: it takes a name and returns the curve as a QzObject, so the kernel
    // can ask for one without knowing its class.
    QzObject* Create2dCurve(const char* name) override;

    // Lights, cameras, materials and textures (QzLight.cpp, QzTargetLight.cpp, QzCamera.cpp, QzTargetCamera.cpp,
    // QzMaterial.cpp, QzTexture.cpp).
    float LightGetRange(QzObject* light) override;
    // A light's colour is returned as one 32-bit word, whereas the material colours below are
    // written into a WyColor.
    std::uint32_t LightGetColor(QzObject* light) override;
    QzObject* TargetLightGetTarget(QzObject* light) override;
    float CameraGetFov(QzObject* camera) override;
    QzObject* TargetCameraGetTarget(QzObject* camera) override;
    void TargetLightAddToSceneAlone(QzObject* light, QzScene* scene, int dependencies) override;
    void TargetCameraAddToSceneAlone(QzObject* camera, QzScene* scene, int dependencies) override;
    void MaterialGetDiffuse(QzObject* material, WyColor* color) override;
    void MaterialGetAmbient(QzObject* material, WyColor* color) override;
    void MaterialGetSpecular(QzObject* material, WyColor* color) override;
    void MaterialGetEmissive(QzObject* material, WyColor* color) override;
    void MaterialClearTexture(QzObject* material) override;
    int TextureGetWidth(QzObject* texture) override;
    int TextureGetHeight(QzObject* texture) override;
    int TextureGetSlotCount(QzObject* texture) override;
    int TextureFreeVideoMemory(QzObject* texture) override;
};
