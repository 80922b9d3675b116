// Render engine binding: the description record of each render engine
// found by a scan, and the binding of the chosen one when QzInit runs. The
// bound functions are called through the typed table of
// Qz2/QzRenderFunctions.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

struct WyObject;
struct WyDriverDesc;

// Description of one render engine DLL: 1344 bytes, filled partly by the
// render engine ("Wy3DGetThisDllDescription") and partly by the engine.
struct WyDllDesc {
    std::uint32_t Unused;       // 0: written by neither side
    char FullPath[512];         // 4: engine
    char FileTitle[256];        // 516: engine (lower case, no folder or extension)
    char Description[256];      // 772: render engine
    char Notice[256];           // 1028: render engine
    char EngineName[32];        // 1284: render engine ("Wy3D OpenGL")
    std::uint32_t EngineWord;   // 1316: render engine
    std::uint8_t Reserved[24];  // 1320
};
static_assert(sizeof(WyDllDesc) == 1344, "WyDllDesc is 1344 bytes");
static_assert(offsetof(WyDllDesc, FullPath) == 4 && offsetof(WyDllDesc, FileTitle) == 516 &&
                  offsetof(WyDllDesc, Description) == 772 && offsetof(WyDllDesc, Notice) == 1028 &&
                  offsetof(WyDllDesc, EngineName) == 1284 && offsetof(WyDllDesc, EngineWord) == 1316,
              "WyDllDesc offsets");

QZERROR QzParseRenderDll(const char* folder);
WyDllDesc* QzGetRenderEngineDescription(int index);
WyDllDesc* GetRenderEngineDescription(int index);
int QzGetRenderEngineCount();
int GetRenderEngineCount();
int QzGetSelectedRenderEngine();
int GetSelectedRenderEngine();
// Binds render engine `index` (QzInit runs it): -1 for a bad index, -44
// when its DLL cannot be loaded or lacks named functions.
QZERROR QzBindRenderEngine(int index);
// Unloads the bound render engine and forgets every description.
void QzUnbindRenderEngine();

int QzGetCurrentRenderDriver();
int QzGetRenderDriverCount();
WyDriverDesc* QzGetRenderDriverDescription(int index);
int QzGetTexturesInVideoMemory(QzObjectArray* textures);
QZERROR QzCreateWyCopy(char* name, WyObject* source, WyObject** copy);

QzRenderContext* WyDeviceToQzRenderContext(WyObject* device);
QzRenderContext* WySceneToQzRenderContext(WyObject* scene);
QzLight* WyLightToQzLight(WyObject* light);
QzMaterial* WyMaterialToQzMaterial(WyObject* material);
QzMesh* WyMeshToQzMesh(WyObject* mesh);
Qz3dEntity* WyMoveableToQz3dEntity(WyObject* moveable);
QzSprite* WySpriteToQzSprite(WyObject* sprite);
QzTexture* WyTextureToQzTexture(WyObject* texture);
