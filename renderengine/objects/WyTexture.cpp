#include "objects/WyTexture.h"

#include <new>

#include "WyArray.h"
#include "interface/GlDriver.h"

WyTexture::WyTexture(const char* n) : WyObject(n) { classId = WYCLASS_TEXTURE; }

WyTexture::~WyTexture() {
  FreeVideoMemory();
  if (wy3d::Driver().textures) wy3d::Driver().textures->Remove(this);
}

int WyTexture::GetMemorySize() {
  return WyObject::GetMemorySize() + static_cast<int>(sizeof(WyTexture) - sizeof(WyObject));
}

int WyTexture::Copy(WyObject** destination, const char* n, int f) {
  if (!PrepareCopy(destination, n, WYCLASS_TEXTURE,
                   [](const char* nm) { return new (std::nothrow) WyTexture(nm); }))
    return 0;
  return WyObject::Copy(destination, n, f);
}

void WyTexture::FreeVideoMemory() {
  if (handle && wy3d::Gl().DeleteTextureHandles) wy3d::Gl().DeleteTextureHandles(1, &handle);
  handle = 0;
  if (wy3d::Driver().textures) wy3d::Driver().textures->Remove(this);
}

WySprite::WySprite(const char* n) : WyTexture(n) { classId = WYCLASS_SPRITE; }

int WySprite::Copy(WyObject** destination, const char* n, int f) {
  if (!PrepareCopy(destination, n, WYCLASS_SPRITE,
                   [](const char* nm) { return new (std::nothrow) WySprite(nm); }))
    return 0;
  return WyTexture::Copy(destination, n, f);
}

namespace wy3d {
void FreeTextureScratch() {}
}  // namespace wy3d

namespace wy3d {
int SetTextureCurrent(WyDevice* /*device*/, WyTexture* texture, int /*clamp*/,
                      WyMaterial* /*material*/) {
  return texture && texture->handle ? 1 : 0;
}
}  // namespace wy3d
