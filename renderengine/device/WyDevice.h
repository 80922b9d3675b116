// The render device: the drawing target of a scene. This holds what the
// object model needs of it (matrices, extents, callbacks, picking records);
// the window and texture targets and the drawing come with the drawing code.
#pragma once

#include <vector>

#include "objects/WyObject.h"

struct WySprite3D;

struct WyDevice : WyObject {
  explicit WyDevice(const char* name);
  ~WyDevice() override;
  int GetMemorySize() override;

  // Type 1 world, 2 view, 3 projection (given in the engine's form and
  // kept in OpenGL form). The model-view and combined matrices follow.
  int SetTransformationMatrix(int type, const WyMatrix& m);
  int GetTransformationMatrix(int type, WyMatrix* m) const;
  void DeleteCallbacks();
  void ResetObjectExtents();
  void GetObjectExtents(int32_t* out) const;
  void RecordPickRectangle(WyMoveable* moveable);

  WyMatrix world, inverseWorld, view, modelView, projection, combined;
  int32_t objectExtents[4] = {1000000, 1000000, -1000000, -1000000};
  WyArray* preRender = nullptr;
  WyArray* postRender = nullptr;
  WyMaterial* currentMaterial = nullptr;
  void* window = nullptr;
  int32_t created = 0;     // an OpenGL context exists
  int32_t mirrored = 0;
  int32_t texturing = 1;
  int32_t shadeLimit = 3;
  struct PickRecord {
    WyMoveable* moveable;
    int32_t rect[4];
  };
  std::vector<PickRecord> pickRecords;
};

namespace wy3d {
// Drawing entry points of the drawing code; they draw nothing without an
// OpenGL context and answer 0 then.
int DrawSprite3D(WyDevice* device, WySprite3D* sprite);
}  // namespace wy3d
