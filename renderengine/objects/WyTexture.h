// Textures and 2D sprite images of the render engine. The object model
// needs their class and their video memory; their images and uploads come
// with the drawing code.
#pragma once

#include "objects/WyObject.h"

struct WyTexture : WyObject {
  explicit WyTexture(const char* name);
  ~WyTexture() override;
  int GetMemorySize() override;
  int Copy(WyObject** destination, const char* name, int flags) override;
  // Frees the driver texture handle; the image is uploaded again at its
  // next use.
  virtual void FreeVideoMemory();

  uint32_t handle = 0;  // driver texture handle, 0 when none
};

struct WySprite : WyTexture {
  explicit WySprite(const char* name);
  int Copy(WyObject** destination, const char* name, int flags) override;
};

namespace wy3d {
// Frees the texture code's shared scratch buffer.
void FreeTextureScratch();
}  // namespace wy3d

namespace wy3d {
// Makes the texture current on the device for a material (filters, address
// mode, border colour, texture blend); part of the drawing code. Answers 0
// while the texture has no image in video memory.
int SetTextureCurrent(WyDevice* device, WyTexture* texture, int clamp, WyMaterial* material);
}  // namespace wy3d
