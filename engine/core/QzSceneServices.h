// What the kernel (core/ and behavior/: objects, behavioral objects, levels,
// scenes, behaviors, parameters and their operations, messages, the file)
// asks of the scene objects and render contexts built on top of it
// (scene/).
//
// The kernel never names a scene class: it holds QzObject pointers and
// reaches the scene layer through this one interface. The scene layer
// installs its own implementation (QzSceneSubsystem) while the library
// loads, before the library's start-up routine runs; a test program may
// install a stand-in that derives from it and answers some calls itself.
//
// Unless its comment says otherwise, a call that names an object of a
// class (a mesh, a character...) is made only with an object of that class
// or a derived one; the calls that take any object answer "nothing" (null,
// 0) for an object of another class.
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"
#include "win/windef.h"

struct WyVector;
struct Wy2DVector;
struct WyMatrix;
struct WyBbox;
struct WyColor;

class QzSceneServices {
public:
    // ---- the render manager and its render contexts
    virtual int RenderContextCount() = 0;
    virtual QzObject* GetRenderContext(int index) = 0;
    // Detaches every context's objects and drops what a clear-all drops.
    virtual void RenderManagerClearAll() = 0;
    virtual int RenderManagerNotify(int kind, QZ_ID id, QZ_CLASSID cid) = 0;
    // Destroys the contexts that draw into a texture.
    virtual void RenderManagerRemoveTargetContexts() = 0;
    // These take any object; only render contexts answer.
    virtual void RenderContextClearCallbacks(QzObject* context) = 0;
    virtual QzObject* RenderContextTargetTexture(QzObject* context) = 0;
    virtual QzObject* RenderContextViewpoint(QzObject* context) = 0;
    virtual QzObject* RenderContextBackgroundMaterial(QzObject* context) = 0;
    virtual void RenderContextAddObject(QzObject* context, QzObject* object) = 0;
    virtual void RenderContextRemoveObject(QzObject* context, QzObject* object) = 0;
    virtual int RenderContextGetWidth(QzObject* context) = 0;
    virtual int RenderContextGetHeight(QzObject* context) = 0;
    virtual HWND RenderContextGetWindowHandle(QzObject* context) = 0;
    // The point `a` (in the frame of `entity`, world when null) in screen
    // coordinates of the context.
    virtual void RenderContextTransform(QzObject* context, WyVector* r, const WyVector* a, QzObject* entity) = 0;
    // The 3D object picked at client point (x, y), and in `entity2d` the id
    // of the 2D entity the pick names (0 for none).
    virtual QzObject* RenderContextPick(QzObject* context, int x, int y, QZ_ID* entity2d) = 0;

    // ---- render-engine objects
    // The render-engine object a mesh, material, texture, 3D sprite, light,
    // 3D entity or sprite holds (takes any object; null for other classes).
    virtual void* GetWyObject(QzObject* object) = 0;

    // ---- 3D entities (these take any object; only 3D entities answer)
    virtual QzObject* EntityGetParent(QzObject* entity) = 0;
    virtual void EntitySetReferencePlace(QzObject* entity, QzObject* place) = 0;
    // Non-zero when the entity has a box.
    virtual int EntityGetBoundingBox(QzObject* entity, WyBbox* box, int local) = 0;
    virtual void EntityGetPosition(QzObject* entity, WyVector* position, QzObject* reference) = 0;
    virtual void EntityGetOrientation(QzObject* entity, WyVector* dir, WyVector* up, WyVector* right,
                                      QzObject* reference) = 0;
    virtual void EntityGetScale(QzObject* entity, WyVector* scale) = 0;
    virtual void EntityGetBaryCenter(QzObject* entity, WyVector* center) = 0;
    virtual float EntityGetRadius(QzObject* entity) = 0;
    virtual void EntityGetLocalMatrix(QzObject* entity, WyMatrix* m) = 0;
    virtual void EntityGetWorldMatrix(QzObject* entity, WyMatrix* m) = 0;
    virtual void EntityGetInverseWorldMatrix(QzObject* entity, WyMatrix* m) = 0;
    virtual void EntityTransform(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) = 0;
    virtual void EntityTransformVector(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) = 0;
    virtual void EntityInverseTransform(QzObject* entity, WyVector* r, const WyVector* v, QzObject* reference) = 0;
    virtual void EntityInverseTransformVector(QzObject* entity, WyVector* r, const WyVector* v,
                                              QzObject* reference) = 0;
    virtual int EntityIsVisible(QzObject* entity) = 0;
    virtual QzObject* EntityGetCurrentMesh(QzObject* entity) = 0;
    // Appends the children to `array`.
    virtual void EntityGetChildren(QzObject* entity, QzObjectArray* array) = 0;
    virtual int EntityGetAnimationCount(QzObject* entity) = 0;
    virtual QzObject* EntityGetAnimation(QzObject* entity, int index) = 0;
    // Width and height of a 3D sprite (0 for other objects).
    virtual void Sprite3DGetSize(QzObject* sprite, float* width, float* height) = 0;

    // ---- characters, body parts and animations (these take any object)
    virtual QzObject* BodyPartGetCharacter(QzObject* bodyPart) = 0;
    virtual int CharacterIsAutomaticProcess(QzObject* character) = 0;
    virtual void CharacterProcessAnimation(QzObject* character, float deltaTime) = 0;
    virtual void CharacterFlushSecondaryAnimations(QzObject* character) = 0;
    virtual int CharacterGetBodyPartCount(QzObject* character) = 0;
    virtual QzObject* CharacterGetBodyPart(QzObject* character, int index) = 0;
    virtual QzObject* CharacterGetRootBodyPart(QzObject* character) = 0;
    virtual int CharacterGetAnimationCount(QzObject* character) = 0;
    virtual QzObject* CharacterGetAnimation(QzObject* character, int index) = 0;
    virtual QzObject* CharacterGetFloorReferenceObject(QzObject* character) = 0;
    virtual void CharacterSetFloorReferenceObject(QzObject* character, QzObject* object) = 0;
    virtual QZERROR CharacterAddBodyPart(QzObject* character, QzObject* bodyPart) = 0;
    virtual void CharacterFindFloorReferenceObject(QzObject* character) = 0;
    virtual float AnimationGetLength(QzObject* animation) = 0;
    // Object animations of a load with flags 1: attaches each animation
    // without entity to the first 3D entity bearing its name.
    virtual void AttachLoadedAnimations(QzObjectArray* objects) = 0;

    // ---- meshes
    virtual int MeshGetFaceCount(QzObject* mesh) = 0;
    virtual int MeshGetModifierVertexCount(QzObject* mesh) = 0;
    virtual int MeshGetVertexCount(QzObject* mesh) = 0;
    virtual void MeshGetVertexPosition(QzObject* mesh, int index, WyVector* position) = 0;
    virtual void MeshGetLocalBox(QzObject* mesh, WyBbox* box) = 0;
    // Clears `array`, then fills it with the mesh's materials.
    virtual void MeshComputeMaterialList(QzObject* mesh, QzObjectArray* array) = 0;

    // ---- 2D entities and sprites (these take any object), positions and
    // sizes in pixels
    virtual void Entity2dGetPosition(QzObject* entity, int* x, int* y) = 0;
    virtual void Entity2dGetSize(QzObject* entity, int* width, int* height) = 0;
    virtual int Entity2dIsVisible(QzObject* entity) = 0;
    virtual const char* SpriteTextGetText(QzObject* sprite) = 0;
    virtual int SpriteGetSlotCount(QzObject* sprite) = 0;

    // ---- curves and 2D curves
    virtual float CurveGetLength(QzObject* curve) = 0;
    // The point at `t` in the frame of `reference` (world when null).
    virtual void CurveGetPos(QzObject* curve, float t, WyVector* position, QzObject* reference) = 0;
    virtual QzObject* CurveGetControlPoint(QzObject* curve, int index) = 0;
    virtual float Curve2dGetLength(QzObject* curve) = 0;
    virtual float Curve2dGetY(QzObject* curve, float x) = 0;
    virtual void Curve2dGetPos(QzObject* curve, float t, Wy2DVector* position) = 0;
    // A new 2D curve object.
    virtual QzObject* Create2dCurve(const char* name) = 0;

    // ---- lights, cameras, materials and textures
    virtual float LightGetRange(QzObject* light) = 0;
    // Packed 0xAARRGGBB.
    virtual std::uint32_t LightGetColor(QzObject* light) = 0;
    virtual QzObject* TargetLightGetTarget(QzObject* light) = 0;
    virtual float CameraGetFov(QzObject* camera) = 0;
    virtual QzObject* TargetCameraGetTarget(QzObject* camera) = 0;
    // A target light's or target camera's own AddToScene without its target,
    // for a caller that follows the target itself (nothing for an object of
    // another class).
    virtual void TargetLightAddToSceneAlone(QzObject* light, QzScene* scene, int dependencies) = 0;
    virtual void TargetCameraAddToSceneAlone(QzObject* camera, QzScene* scene, int dependencies) = 0;
    virtual void MaterialGetDiffuse(QzObject* material, WyColor* color) = 0;
    virtual void MaterialGetAmbient(QzObject* material, WyColor* color) = 0;
    virtual void MaterialGetSpecular(QzObject* material, WyColor* color) = 0;
    virtual void MaterialGetEmissive(QzObject* material, WyColor* color) = 0;
    // The material's texture set to none.
    virtual void MaterialClearTexture(QzObject* material) = 0;
    virtual int TextureGetWidth(QzObject* texture) = 0;
    virtual int TextureGetHeight(QzObject* texture) = 0;
    virtual int TextureGetSlotCount(QzObject* texture) = 0;
    virtual int TextureFreeVideoMemory(QzObject* texture) = 0;

protected:
    // Implementations are never deleted through this interface: they live
    // for the whole process, so that calls made while the library unloads
    // still find them.
    ~QzSceneServices() = default;
};

// The installed implementation.
QzSceneServices& QzGetSceneServices();
// Installs `services` and answers the one it replaces; null is refused
// (nothing changes, null is answered).
QzSceneServices* QzInstallSceneServices(QzSceneServices* services);
