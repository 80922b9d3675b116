// Calls from the engine core into the subsystems built on top of it
// (parameter types and operations, behavior DLLs, levels and scenes, scene
// objects and the render manager, the debug context).
//
// Each function is defined by the subsystem that owns the operation named
// in its comment, usually as a one-line forward to that class. The
// declarations are weak: while the owning subsystem is not linked into the
// library the reference stays null and the core skips the step, so no core
// code stands in for the subsystem.
//
// The library-load registrations run from the library's start-up routine
// (constructor priority 400, after the object manager at 200 and the
// built-in managers at 300): a global they use must be constant-initialised
// or constructed with init_priority below 400.
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

// Library load and QzEnd: the parameter manager's built-in registrations.
QZ_LINKED_LATER void QzRegisterBuiltInParameterTypes();   // built-in parameter types
QZ_LINKED_LATER void QzRegisterBuiltInEnums();            // built-in enums and flags
QZ_LINKED_LATER void RegisterBuiltInOperations();         // built-in operation types and rows
QZ_LINKED_LATER void QzFreeEnumDeclarations();            // frees enum, flags, structure declarations
QZ_LINKED_LATER void QzRebuildBuiltInEnumDeclarations();  // declarations of the built-in enums again

// Behavior DLLs and object declarations.
QZ_LINKED_LATER void QzUnloadBehaviorDlls();              // unload held DLLs, free the DLL list
QZ_LINKED_LATER void QzEmptyObjectDeclarations();         // empty the declaration list
QZ_LINKED_LATER void QzForgetDeclarationPrototypes();     // forget each declaration's cached prototype
QZ_LINKED_LATER void QzReRegisterBehaviorDllTypes();      // each DLL registers its types again
QZ_LINKED_LATER int QzGetPrototypeDeclarationCount();
QZ_LINKED_LATER QzGUID QzGetPrototypeDeclarationGuid(int index);

// Parameter manager: 1 when a parameter type or operation type has `guid`.
QZ_LINKED_LATER int QzParameterManagerUsesGuid(QzGUID guid);

namespace qzlink {

// Levels and scenes.
QZ_LINKED_LATER QZERROR LevelStartPlay(QzLevel* level);        // QzLevel::ActivateAllScripts
QZ_LINKED_LATER QZERROR LevelPreProcess(QzLevel* level);       // QzLevel::PreProcess
QZ_LINKED_LATER void LevelCallBehaviorCallbacks(QzLevel* level, int message, int mask);
QZ_LINKED_LATER void LevelSetNextActiveScene(QzLevel* level, QzScene* scene, int a, int b);
QZ_LINKED_LATER QzScene* LevelGetCurrentScene(QzLevel* level);
QZ_LINKED_LATER int LevelComputeObjectList(QzLevel* level, QzObjectArray* array, QZ_CLASSID cid, int derived);
QZ_LINKED_LATER void SceneResetObjects(QzScene* scene);        // QzScene::ResetObjects
QZ_LINKED_LATER int SceneIsObjectActive(QzScene* scene, QzObject* object);

// State, critical-section and synchro objects (reset by QzReset).
QZ_LINKED_LATER void SynchroObjectReset(QzObject* object);
QZ_LINKED_LATER void CriticalSectionReset(QzObject* object);
QZ_LINKED_LATER void StateObjectReset(QzObject* object);

// Scene objects.
QZ_LINKED_LATER void CharacterFlushSecondaryAnimations(QzObject* character);
QZ_LINKED_LATER int MeshGetFaceCount(QzObject* mesh);
QZ_LINKED_LATER int MeshGetModifierVertexCount(QzObject* mesh);
QZ_LINKED_LATER int TextureFreeVideoMemory(QzObject* texture);
QZ_LINKED_LATER QzObject* EntityGetParent(QzObject* entity);   // Qz3dEntity::GetParent

// Render manager and render contexts.
QZ_LINKED_LATER int RenderContextCount();
QZ_LINKED_LATER QzObject* GetRenderContext(int index);       // the render context object
QZ_LINKED_LATER void RenderManagerClearAll();                  // DetachAll and options 11 on each context
QZ_LINKED_LATER int RenderManagerNotify(int kind, QZ_ID id, QZ_CLASSID cid);
QZ_LINKED_LATER void RenderManagerRemoveTargetContexts();      // drops contexts with a target texture
QZ_LINKED_LATER void RenderContextClearCallbacks(QzObject* context);
QZ_LINKED_LATER QzObject* RenderContextTargetTexture(QzObject* context);
QZ_LINKED_LATER QzObject* RenderContextViewpoint(QzObject* context);
QZ_LINKED_LATER QzObject* RenderContextBackgroundMaterial(QzObject* context);
QZ_LINKED_LATER void MaterialClearTexture(QzObject* material);  // QzMaterial::SetTexture(null)

// The debug context of the behavior manager.
QZ_LINKED_LATER QzDebugContext* DebugContext();
QZ_LINKED_LATER int DebugContextStep(QzDebugContext* context);
QZ_LINKED_LATER void DebugContextEnd(QzDebugContext* context);

}  // namespace qzlink

// True when a weak member function above is linked in.
template <typename T>
inline bool QzLinked(T memberFunction) {
    return memberFunction != nullptr;
}
