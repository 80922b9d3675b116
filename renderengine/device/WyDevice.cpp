#include "device/WyDevice.h"

#include "WyArray.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"

namespace {
// Camera y and z change sign between the engine's camera space and
// OpenGL's eye space.
void ToGlModelView(WyMatrix& m) {
  for (int r = 0; r < 4; ++r) {
    m.m[r][1] = -m.m[r][1];
    m.m[r][2] = -m.m[r][2];
  }
}
void ProjectionToGl(WyMatrix& m) {
  m.m[1][1] = -m.m[1][1];
  m.m[2][2] = -m.m[2][2];
  m.m[2][3] = -m.m[2][3];
  m.m[3][2] = 2.0f * m.m[3][2];
}
void ProjectionFromGl(WyMatrix& m) {
  m.m[1][1] = -m.m[1][1];
  m.m[2][2] = -m.m[2][2];
  m.m[2][3] = -m.m[2][3];
  m.m[3][2] = 0.5f * m.m[3][2];
}
}  // namespace

WyDevice::WyDevice(const char* n) : WyObject(n) {
  preRender = WyCreateArray();
  postRender = WyCreateArray();
  modelView = world;
  ToGlModelView(modelView);
  Wy3DMultiplyMatrix4(combined, projection, modelView);
  classId = WYCLASS_DEVICE;
}

WyDevice::~WyDevice() {
  DeleteCallbacks();
  WyDeleteArray(preRender);
  WyDeleteArray(postRender);
}

int WyDevice::GetMemorySize() {
  return WyObject::GetMemorySize() + static_cast<int>(sizeof(WyDevice) - sizeof(WyObject));
}

int WyDevice::SetTransformationMatrix(int type, const WyMatrix& m) {
  switch (type) {
    case 1:
      world = m;
      Wy3DInverseMatrix(inverseWorld, world);
      break;
    case 2:
      view = m;
      break;
    case 3:
      projection = m;
      ProjectionToGl(projection);
      break;
    default:
      return 0;
  }
  Wy3DMultiplyMatrix4(modelView, view, world);  // world first, then view
  ToGlModelView(modelView);
  Wy3DMultiplyMatrix4(combined, projection, modelView);
  return 1;
}

int WyDevice::GetTransformationMatrix(int type, WyMatrix* m) const {
  if (!m) return 0;
  switch (type) {
    case 1: *m = world; return 1;
    case 2: *m = view; return 1;
    case 3: *m = projection; ProjectionFromGl(*m); return 1;
    default: return 0;
  }
}

void WyDevice::DeleteCallbacks() {
  DeleteCallbackRecords(preRender);
  DeleteCallbackRecords(postRender);
}

void WyDevice::ResetObjectExtents() {
  objectExtents[0] = objectExtents[1] = 1000000;
  objectExtents[2] = objectExtents[3] = -1000000;
}

void WyDevice::GetObjectExtents(int32_t* out) const {
  for (int i = 0; i < 4; ++i) out[i] = objectExtents[i];
}

void WyDevice::RecordPickRectangle(WyMoveable* moveable) {
  PickRecord r{moveable, {objectExtents[0], objectExtents[1], objectExtents[2], objectExtents[3]}};
  pickRecords.push_back(r);
}

namespace wy3d {

int DrawSprite3D(WyDevice* device, WySprite3D* /*sprite*/) {
  if (!device || !device->created) return 0;
  return 0;
}

void DefaultMeshRender(WyDevice* /*device*/, WyMoveable* /*moveable*/, WyMesh* /*mesh*/,
                       void* /*argument*/) {}

}  // namespace wy3d
