// A render engine for the kernel tests: every named function exists (or,
// built with KERNEL_STUB_PARTIAL, all but WyMesh_Render, WyTexture_Load and
// WyDevice_Pick). Functions the engine core calls behave as the core
// expects; every other one answers its own name, so that a test can check
// which function a table slot holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzRenderEngine.h"
#include "WyArray.h"
#include "Wy3D/Wy3DFunctions.h"

// Builds a loadable module whose exported functions stand in for a render engine while the engine
// core is tested. A small group has real bodies: they fill in the caller's record, return fixed
// answers, or pass data through environment variables, the one state they share with the test. The
// remaining exports come from KERNEL_STUB, which turns the function's name into a string literal
// and returns it, so a looked-up address can be called and identified by its text. C linkage keeps
// the exported symbols equal to the names in the source, and default visibility exports them even
// when the build hides symbols.
#define KERNEL_EXPORT extern "C" __attribute__((visibility("default")))

// Fills the caller's record in place and has no failing path, so the answer is 1 on each call. The
// record must be a valid object, since it is written without a test for null.
KERNEL_EXPORT int Wy3DGetThisDllDescription(WyDllDesc* record) {
    // strcpy copies the terminating zero too and knows nothing of the field's size, so each field
    // must hold its whole text plus one byte. This title has 28 characters and needs 29 bytes;
    // check the record's declaration before lengthening any of these texts.
    std::strcpy(record->FileTitle, "written by the render engine");
    std::strcpy(record->Description, "Kernel test render engine");
    std::strcpy(record->Notice, "For tests only");
    std::strcpy(record->EngineName, "Wy3D Test");
    record->EngineWord = 1;
    return 1;
}

// Refuses (0) a null window.
KERNEL_EXPORT int Wy3DRegisterMainWindow(void* window) { return window ? 1 : 0; }

// What the core asked is left in the environment, which the test program
// and this module share.
KERNEL_EXPORT int Wy3DDeleteAllObjects(int flags) {
    // Only zero and non-zero are told apart: flags of 0 leave "0", while 1 or -1 both leave
    // "other". The final argument 1 makes setenv overwrite, so the variable shows the latest call
    // and not how many there were.
    setenv("KERNEL_STUB_DELETEALL", flags == 0 ? "0" : "other", 1);
    return 1;
}
// Leaves a mark that it was called. A second call writes the same "1", so a test that wants to see
// a further call has to clear the variable in between.
KERNEL_EXPORT int Wy3DClearAll() {
    setenv("KERNEL_STUB_CLEARALL", "1", 1);
    return 1;
}
// Render objects of the tests hold the engine object attached to them
// first; the test lists those in video memory by their addresses.
struct StubObject {
    // Must stay the first member: WyObject_GetQzObject reads the pointer at offset zero of
    // whatever object it is given, so a field placed before it would make that function return the
    // wrong value.
    void* engineObject;
};

// Reinterprets the object's memory as a StubObject instead of using anything WyObject declares. It
// therefore works only for a non-null object whose first bytes hold a pointer, the layout that the
// test's objects share.
KERNEL_EXPORT void* WyObject_GetQzObject(WyObject* object) {
    return reinterpret_cast<StubObject*>(object)->engineObject;
}

// With an array: the objects listed in KERNEL_STUB_VIDEOTEXTURES, in order.
KERNEL_EXPORT int Wy3DGetTexturesInVideoMemory(WyArray* array) {
    // Without an array the answer is a fixed 7, whatever the environment variable holds; the list
    // is neither read nor counted.
    if (!array) return 7;
    // Read afresh on each call, so the test can change the list between calls. The text belongs to
    // the environment; the loop moves only this local pointer along it and leaves the characters
    // alone.
    const char* list = std::getenv("KERNEL_STUB_VIDEOTEXTURES");
    int count = 0;
    void* object = nullptr;
    // %p skips leading blanks and %n stores how many characters were consumed, without adding to
    // sscanf's result, so success is 1. With "0x10 0x20" the first pass consumes 4 characters and
    // the second 5, blank included; the third meets the end of the text, gets EOF and stops with
    // count at 2. Text that is not a pointer ends the loop too, keeping what was read before it.
    // An unset variable gives no pass at all.
    for (int read = 0; list && std::sscanf(list, "%p%n", &object, &read) == 1; list += read, ++count)
        array->InsertRear(object);
    // Equals the number of objects inserted by this call, not the size of the array, which may
    // have held others before. It is 0 when the variable is unset or empty.
    return count;
}

// Answers the source itself as its copy; refuses (0) a null source.
KERNEL_EXPORT int Wy3DCreateCopy(const char*, WyObject* source, WyObject** destination) {
    // Returns before the destination is touched, so after a refusal the caller's pointer keeps its
    // former value. The unnamed first argument is ignored in either case.
    if (!source) return 0;
    *destination = source;
    // Nothing was allocated: source and copy are now the same address, so a caller must not
    // release them as two separate objects.
    return 1;
}
// A constant that depends on no device or driver of the machine, so a test can expect exactly 3
// anywhere.
KERNEL_EXPORT int Wy3DGetDriverCount() { return 3; }
// Records the requested depth as decimal text, so 16 is left as "16". The value is neither checked
// nor limited to depths that make sense.
KERNEL_EXPORT void Wy3DSetSystemTexturesBitPerPixel(int bits) {
    // Large enough for any 32-bit int: the longest, -2147483648, takes 11 characters and the
    // terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", bits);
    // setenv copies the text, so the local buffer may go out of scope when the function returns.
    // putenv would keep the pointer itself and could not be used here in its place.
    setenv("KERNEL_STUB_SYSTEMBPP", text, 1);
}

// The functions the core calls have the types of the render engine's list.
WY3D_CHECK_EXPORT(Wy3DGetThisDllDescription)
WY3D_CHECK_EXPORT(Wy3DRegisterMainWindow)
WY3D_CHECK_EXPORT(Wy3DDeleteAllObjects)
WY3D_CHECK_EXPORT(Wy3DClearAll)
WY3D_CHECK_EXPORT(Wy3DGetTexturesInVideoMemory)
WY3D_CHECK_EXPORT(WyObject_GetQzObject)
WY3D_CHECK_EXPORT(Wy3DCreateCopy)
WY3D_CHECK_EXPORT(Wy3DGetDriverCount)
WY3D_CHECK_EXPORT(Wy3DSetSystemTexturesBitPerPixel)

#define KERNEL_STUB(name) \
    KERNEL_EXPORT const char* name() { return #name; }

KERNEL_STUB(Wy3DGetObjectByName)
KERNEL_STUB(Wy3DGetObjectSize)
KERNEL_STUB(Wy3DIsObjectSafe)
KERNEL_STUB(Wy3DIsChildClassOf)
KERNEL_STUB(Wy3DGetParentClassID)
KERNEL_STUB(Wy3DCreateObject)
KERNEL_STUB(Wy3DDeleteObject)
KERNEL_STUB(Wy3DGetCurrentDriver)
KERNEL_STUB(Wy3DGetDriverDescription)
KERNEL_STUB(Wy3DOnDisplayChanged)
KERNEL_STUB(Wy3DInFullScreen)
KERNEL_STUB(Wy3DGetLastRenderDevice)
KERNEL_STUB(Wy3DGetExclusiveWindow)
KERNEL_STUB(Wy3DSetDebugMode)
KERNEL_STUB(Wy3DGetLastError)
KERNEL_STUB(Wy3DGetLastWarning)
KERNEL_STUB(Wy3DErrorToString)
KERNEL_STUB(WyObject_SetName)
KERNEL_STUB(WyObject_GetName)
KERNEL_STUB(WyObject_GetClassID)
KERNEL_STUB(WyObject_SetQzObject)
KERNEL_STUB(WyObject_GetAppData)
KERNEL_STUB(WyObject_SetAppData)
KERNEL_STUB(WySprite3D_SetSpriteDesc)
KERNEL_STUB(WySprite3D_GetSpriteDesc)
KERNEL_STUB(WyLight_SetLightDesc)
KERNEL_STUB(WyLight_GetLightDesc)
KERNEL_STUB(WyMaterial_SetMaterialDesc)
KERNEL_STUB(WyMaterial_GetMaterialDesc)
KERNEL_STUB(WyMaterial_SetAsCurrent)
KERNEL_STUB(WyMesh_SetMeshDesc)
KERNEL_STUB(WyMesh_GetMeshDesc)
KERNEL_STUB(WyMesh_DataChanged)
KERNEL_STUB(WyMesh_GetVertexCount)
KERNEL_STUB(WyMesh_SetVertexCount)
KERNEL_STUB(WyMesh_GetColorsPtr)
KERNEL_STUB(WyMesh_GetSpecularColorsPtr)
KERNEL_STUB(WyMesh_GetNormalsPtr)
KERNEL_STUB(WyMesh_GetPositionsPtr)
KERNEL_STUB(WyMesh_GetTextureCoordinatesPtr)
KERNEL_STUB(WyMesh_GetFaceCount)
KERNEL_STUB(WyMesh_SetFaceCount)
KERNEL_STUB(WyMesh_GetMaterialCount)
KERNEL_STUB(WyMesh_GetMaterial)
KERNEL_STUB(WyMesh_GetFacesPtr)
KERNEL_STUB(WyMesh_SetLineCount)
KERNEL_STUB(WyMesh_GetLineCount)
KERNEL_STUB(WyMesh_GetLinesPtr)
KERNEL_STUB(WyMesh_SetLinesPickWidth)
KERNEL_STUB(WyMesh_GetLinesPickWidth)
KERNEL_STUB(WyMesh_GetLocalBox)
KERNEL_STUB(WyMesh_GetChannelCount)
KERNEL_STUB(WyMesh_AddChannel)
KERNEL_STUB(WyMesh_RemoveChannel)
KERNEL_STUB(WyMesh_GetChannelDesc)
KERNEL_STUB(WyMesh_SetChannelDesc)
#ifndef KERNEL_STUB_PARTIAL
KERNEL_STUB(WyMesh_Render)
#endif
KERNEL_STUB(WyMesh_AddPreRenderCallBack)
KERNEL_STUB(WyMesh_RemovePreRenderCallBack)
KERNEL_STUB(WyMesh_AddPostRenderCallBack)
KERNEL_STUB(WyMesh_RemovePostRenderCallBack)
KERNEL_STUB(WyMesh_SetRenderCallBack)
KERNEL_STUB(WyMesh_SetDefaultRenderCallBack)
KERNEL_STUB(WyMesh_DeleteIsolatedVertices)
KERNEL_STUB(WyMoveable_Render)
KERNEL_STUB(WyMoveable_SetParent)
KERNEL_STUB(WyMoveable_GetParent)
KERNEL_STUB(WyMoveable_AddChild)
KERNEL_STUB(WyMoveable_RemoveChild)
KERNEL_STUB(WyMoveable_GetChildrenCount)
KERNEL_STUB(WyMoveable_GetChild)
KERNEL_STUB(WyMoveable_SetMesh)
KERNEL_STUB(WyMoveable_GetMesh)
KERNEL_STUB(WyMoveable_RayIntersection)
KERNEL_STUB(WyMoveable_SetLocalMatrix)
KERNEL_STUB(WyMoveable_GetLocalMatrix)
KERNEL_STUB(WyMoveable_SetWorldMatrix)
KERNEL_STUB(WyMoveable_GetWorldMatrix)
KERNEL_STUB(WyMoveable_GetRadius)
KERNEL_STUB(WyMoveable_GetBaryCenter)
KERNEL_STUB(WyMoveable_GetBoundingBox)
KERNEL_STUB(WyMoveable_SetBoundingBox)
KERNEL_STUB(WyMoveable_GetHierarchicalBox)
KERNEL_STUB(WyMoveable_GetInverseWorldMatrix)
KERNEL_STUB(WyMoveable_AddPreRenderCallBack)
KERNEL_STUB(WyMoveable_RemovePreRenderCallBack)
KERNEL_STUB(WyMoveable_SetRenderCallBack)
KERNEL_STUB(WyMoveable_RemoveRenderCallBack)
KERNEL_STUB(WyMoveable_AddPostRenderCallBack)
KERNEL_STUB(WyMoveable_RemovePostRenderCallBack)
KERNEL_STUB(WyMoveable_IsInViewFrustrum)
KERNEL_STUB(WyMoveable_IsInViewFrustrumHierarchic)
KERNEL_STUB(WyMoveable_SetMoveableDesc)
KERNEL_STUB(WyMoveable_GetMoveableDesc)
KERNEL_STUB(WyTexture_Create)
#ifndef KERNEL_STUB_PARTIAL
KERNEL_STUB(WyTexture_Load)
#endif
KERNEL_STUB(WyTexture_LoadMovie)
KERNEL_STUB(WyTexture_Save)
KERNEL_STUB(WyTexture_GetSlotBitmap)
KERNEL_STUB(WyTexture_SetSlotBitmap)
KERNEL_STUB(WyTexture_Restore)
KERNEL_STUB(WyTexture_SystemToVideoMemory)
KERNEL_STUB(WyTexture_FreeVideoMemory)
KERNEL_STUB(WyTexture_ReleaseSlot)
KERNEL_STUB(WyTexture_LockSurfacePtr)
KERNEL_STUB(WyTexture_ReleaseSurfacePtr)
KERNEL_STUB(WyTexture_LockSurfaceDC)
KERNEL_STUB(WyTexture_ReleaseSurfaceDC)
KERNEL_STUB(WyTexture_GetTextureDesc)
KERNEL_STUB(WyTexture_SetTextureDesc)
KERNEL_STUB(WyTexture_GetVideoTextureDesc)
KERNEL_STUB(WyTexture_ChangeVideoFormat)
KERNEL_STUB(WyTexture_GetAviFilename)
KERNEL_STUB(WyTexture_SetSlotFilename)
KERNEL_STUB(WyTexture_GetSlotFilename)
KERNEL_STUB(WyTexture_SetAsCurrent)
KERNEL_STUB(WyTexture_SetPixel)
KERNEL_STUB(WyTexture_GetPixel)
KERNEL_STUB(WySprite_Draw)
KERNEL_STUB(WyDevice_CreateDeviceOnTexture)
KERNEL_STUB(WyDevice_GetTargetTexture)
KERNEL_STUB(WyDevice_CreateDevice)
KERNEL_STUB(WyDevice_CreateFullScreenDevice)
KERNEL_STUB(WyDevice_DestroyDevice)
KERNEL_STUB(WyDevice_ResizeDevice)
KERNEL_STUB(WyDevice_GoFullScreen)
KERNEL_STUB(WyDevice_StopFullScreen)
KERNEL_STUB(WyDevice_IsFullScreen)
KERNEL_STUB(WyDevice_PrepareBackground)
KERNEL_STUB(WyDevice_Clear)
KERNEL_STUB(WyDevice_DrawScene)
KERNEL_STUB(WyDevice_BackToFront)
KERNEL_STUB(WyDevice_Render)
KERNEL_STUB(WyDevice_GetStats)
KERNEL_STUB(WyDevice_Transform)
KERNEL_STUB(WyDevice_TransformVertices)
KERNEL_STUB(WyDevice_AddPreRenderCallBack)
KERNEL_STUB(WyDevice_RemovePreRenderCallBack)
KERNEL_STUB(WyDevice_AddPostRenderCallBack)
KERNEL_STUB(WyDevice_RemovePostRenderCallBack)
#ifndef KERNEL_STUB_PARTIAL
KERNEL_STUB(WyDevice_Pick)
#endif
KERNEL_STUB(WyDevice_RectPick)
KERNEL_STUB(WyDevice_SetState)
KERNEL_STUB(WyDevice_GetState)
KERNEL_STUB(WyDevice_SetDeviceDesc)
KERNEL_STUB(WyDevice_GetDeviceDesc)
KERNEL_STUB(WyDevice_SetBestTextureFormat)
KERNEL_STUB(WyDevice_GetBestTextureFormat)
KERNEL_STUB(WyDevice_DrawPrimitive)
KERNEL_STUB(WyDevice_SetTransformationMatrix)
KERNEL_STUB(WyDevice_GetTransformationMatrix)
KERNEL_STUB(WyScene_AttachObject)
KERNEL_STUB(WyScene_DetachObject)
KERNEL_STUB(WyScene_IsObjectAttached)
KERNEL_STUB(WyScene_DetachAll)
KERNEL_STUB(WyScene_GetObjectByName)
KERNEL_STUB(WyScene_GetObjectCount)
KERNEL_STUB(WyScene_ComputeObjectList)
KERNEL_STUB(WyScene_GetBoundingBox)
KERNEL_STUB(WyScene_GetCamera)
KERNEL_STUB(WyScene_GetBackgroundMaterial)
KERNEL_STUB(WyScene_SetSceneDesc)
KERNEL_STUB(WyScene_GetSceneDesc)
KERNEL_STUB(WyDevice_CopyBuffer)
KERNEL_STUB(WyDevice_LockBackBuffer)

// Optional: present in both builds.
KERNEL_STUB(WyDevice_FlushSprites)
