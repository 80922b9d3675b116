// The render engine's exported functions as the tests call them.
#pragma once

#include <cstdint>

#include "Wy3D/Wy3DRecords.h"

extern "C" {
int Wy3DGetThisDllDescription(void* record);
int Wy3DRegisterMainWindow(void* window);
int Wy3DDeleteAllObjects(int flag);
int Wy3DClearAll();
WyObject* Wy3DGetObjectByName(const char* name);
int Wy3DCreateCopy(const char* name, WyObject* source, WyObject** destination);
int Wy3DGetObjectSize(WyObject* object);
int Wy3DIsObjectSafe(void* pointer);
int Wy3DIsChildClassOf(uint32_t classId, uint32_t parent);
uint32_t Wy3DGetParentClassID(uint32_t classId);
void* Wy3DCreateObject(uint32_t classId, const char* name);
int Wy3DDeleteObject(WyObject* object);
int Wy3DGetDriverCount();
WyDriverDesc* Wy3DGetDriverDescription(int index);
int Wy3DInFullScreen();
const char* Wy3DErrorToString(int code);

void WyObject_SetName(WyObject* o, const char* name);
const char* WyObject_GetName(WyObject* o);
uint32_t WyObject_GetClassID(WyObject* o);
void* WyObject_GetQzObject(WyObject* o);
void* WyObject_SetAppData(WyObject* o, void* d);
void* WyObject_GetAppData(WyObject* o);

int WyMaterial_SetMaterialDesc(WyObject* m, WyMaterialDesc* d);
int WyMaterial_GetMaterialDesc(WyObject* m, WyMaterialDesc* d);
int WyLight_SetLightDesc(WyObject* l, WyLightDesc* d);
int WyLight_GetLightDesc(WyObject* l, WyLightDesc* d);

int WyMesh_SetMeshDesc(WyObject* m, WyMeshDesc* d);
int WyMesh_GetMeshDesc(WyObject* m, WyMeshDesc* d);
int WyMesh_GetVertexCount(WyObject* m);
int WyMesh_SetVertexCount(WyObject* m, int n);
int WyMesh_GetFaceCount(WyObject* m);
int WyMesh_SetFaceCount(WyObject* m, int n);
int WyMesh_GetLineCount(WyObject* m);
int WyMesh_SetLineCount(WyObject* m, int n);
int WyMesh_GetChannelCount(WyObject* m);
void* WyMesh_GetPositionsPtr(WyObject* m, int* stride);
void* WyMesh_GetNormalsPtr(WyObject* m, int* stride);
void* WyMesh_GetColorsPtr(WyObject* m, int* stride);
void* WyMesh_GetTextureCoordinatesPtr(WyObject* m, int* stride, int channel);
WyFace* WyMesh_GetFacesPtr(WyObject* m);
WyLine* WyMesh_GetLinesPtr(WyObject* m);
int WyMesh_GetLocalBox(WyObject* m, WyBbox* box);
int WyMesh_AddChannel(WyObject* m, WyObject* material, int copy);
int WyMesh_RemoveChannel(WyObject* m, WyObject* material);
int WyMesh_GetChannelDesc(WyObject* m, int channel, WyChannelDesc* d);
int WyMesh_Render(WyObject* m, WyDevice* device, WyObject* moveable);
int WyMesh_AddPreRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg);
int WyMesh_AddPostRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg);
int WyMesh_RemovePreRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg);
int WyMesh_RemovePostRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg);
int WyMesh_SetRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg);
int WyMesh_GetMaterialCount(WyObject* m);
WyMaterial* WyMesh_GetMaterial(WyObject* m, int index);
int WyMesh_DeleteIsolatedVertices(WyObject* m);

int WyMoveable_Render(WyObject* m, WyDevice* d, int keepExtents);
int WyMoveable_SetParent(WyObject* m, WyObject* p, int keep);
WyObject* WyMoveable_GetParent(WyObject* m);
int WyMoveable_AddChild(WyObject* m, WyObject* c, int keep);
int WyMoveable_RemoveChild(WyObject* m, WyObject* c);
int WyMoveable_GetChildrenCount(WyObject* m);
WyObject* WyMoveable_GetChild(WyObject* m, int position);
WyObject* WyMoveable_SetMesh(WyObject* m, WyObject* mesh);
int WyMoveable_RayIntersection(WyObject* m, WyVector* origin, WyVector* end, WyIntersectionDesc* desc,
                               WyObject* reference);
int WyMoveable_SetLocalMatrix(WyObject* m, WyMatrix* matrix, int keep);
void WyMoveable_GetLocalMatrix(WyObject* m, WyMatrix* out);
int WyMoveable_SetWorldMatrix(WyObject* m, WyMatrix* matrix, int keep);
void WyMoveable_GetWorldMatrix(WyObject* m, WyMatrix* out);
int WyMoveable_GetBoundingBox(WyObject* m, WyBbox* out, int local);
int WyMoveable_SetBoundingBox(WyObject* m, WyBbox* box, int local);
int WyMoveable_GetHierarchicalBox(WyObject* m, WyBbox* out, int local);
float WyMoveable_GetRadius(WyObject* m);
int WyMoveable_IsInViewFrustrum(WyObject* m, WyDevice* d);
int WyMoveable_GetMoveableDesc(WyObject* m, WyMoveableDesc* d);
int WyMoveable_AddPreRenderCallBack(WyObject* m, const char* name, WyMoveableCallback f, void* arg);
void* WyMoveable_RemovePreRenderCallBack(WyObject* m, const char* name);

int WyScene_AttachObject(WyObject* s, WyObject* o);
int WyScene_DetachObject(WyObject* s, WyObject* o);
int WyScene_IsObjectAttached(WyObject* s, WyObject* o);
int WyScene_DetachAll(WyObject* s);
WyObject* WyScene_GetObjectByName(WyObject* s, const char* name, WyObject* after);
int WyScene_GetObjectCount(WyObject* s);
int WyScene_ComputeObjectList(WyObject* s, uint32_t classId, WyArray* array);
int WyScene_GetBoundingBox(WyObject* s, WyBbox* out);
WyObject* WyScene_GetCamera(WyObject* s);
WyObject* WyScene_GetBackgroundMaterial(WyObject* s);
int WyScene_SetSceneDesc(WyObject* s, WySceneDesc* d);
int WyScene_GetSceneDesc(WyObject* s, WySceneDesc* d);

int WyDevice_SetState(WyDevice* d, int state, uint32_t value);
int WyDevice_GetState(WyDevice* d, int state, uint32_t* value);
int WyDevice_SetTransformationMatrix(WyDevice* d, int type, WyMatrix* m);
}
